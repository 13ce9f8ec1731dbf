# The web edition (emscripten): the show, the player, the card and the web
# host, nothing else. The art generator, the music's preview tool and the
# frame probe run on the build machine, so a native build of this same tree
# beside the web one makes them; the web build embeds what the native art
# generator writes, exactly as the native build does.
include(ExternalProject)

set(PRISM_BUILD_TESTS OFF CACHE BOOL "Build the GoogleTest suites" FORCE)
set(PRISM_BUILD_BENCH OFF CACHE BOOL "Build the Google Benchmark target" FORCE)
set(PRISM_BUILD_FUZZ OFF CACHE BOOL "Build the libFuzzer targets (clang only)" FORCE)

set(PRISM_NATIVE_TOOLS_DIR ${CMAKE_BINARY_DIR}/native-tools)
set(PRISM_NATIVE_ARTGEN ${PRISM_NATIVE_TOOLS_DIR}/tools/artgen/artgen)
set(PRISM_NATIVE_MUSICPREVIEW ${PRISM_NATIVE_TOOLS_DIR}/tools/artgen/music/preview/musicpreview)
set(PRISM_NATIVE_FRAME_PROBE ${PRISM_NATIVE_TOOLS_DIR}/tools/frame_probe/prism_frame_probe)
ExternalProject_Add(prism_native_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PRISM_NATIVE_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
             -DPRISM_BUILD_TESTS=OFF -DPRISM_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target artgen musicpreview prism_frame_probe
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${PRISM_NATIVE_ARTGEN} ${PRISM_NATIVE_MUSICPREVIEW} ${PRISM_NATIVE_FRAME_PROBE}
  USES_TERMINAL_BUILD ON)

# tools/artgen/embed.cmake runs this generator instead of its own target.
set(PRISM_ARTGEN_COMMAND ${PRISM_NATIVE_ARTGEN})
set(PRISM_ARTGEN_DEPENDS prism_native_tools ${PRISM_NATIVE_ARTGEN})

# Every page and the files it needs land in one folder that any static web
# server can serve: build/web/site.
set(PRISM_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# Flags of every web executable: Asyncify lets the show's waits give the
# browser its turn (docs/timing.md); the memory grows for the player's
# modules; nothing is fetched but the page's own .wasm.
set(PRISM_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sMODULARIZE=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString,FS]
  -sASYNCIFY_IMPORTS=[PrismWebSleep])
# The program ends by an exception that only its entry point catches
# (EndProgram): catching must be on in every object, not only at the link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What emscripten's C++ library (libc++ 13) lacks of C++20 and the code uses.
include_directories(SYSTEM BEFORE ${CMAKE_CURRENT_LIST_DIR}/web_compat)

# The console font of the VGA's text mode: the desktop build reads it at run
# time from Debian's console-setup package; the page has no such folder, so
# the web build embeds the file at the same path in the in-memory file
# system, where the same code finds it. Empty: no font (the page's text
# screen then shows DOS's output instead).
set(PRISM_WEB_CONSOLE_FONT "" CACHE FILEPATH "Console font file to embed at its own path in the web build")
if(PRISM_WEB_CONSOLE_FONT)
  if(NOT EXISTS ${PRISM_WEB_CONSOLE_FONT})
    message(FATAL_ERROR "PRISM_WEB_CONSOLE_FONT: no such file: ${PRISM_WEB_CONSOLE_FONT}")
  endif()
  list(APPEND PRISM_WEB_LINK_OPTIONS "--embed-file=${PRISM_WEB_CONSOLE_FONT}@${PRISM_WEB_CONSOLE_FONT}")
endif()
