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
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web_compat)

# The console font of the VGA's text mode: the desktop build reads it at run
# time, packed, from Debian's console-setup package; the page has neither
# the folder nor zlib, so the web build unpacks the font here and embeds it
# at the same path without ".gz" in the in-memory file system, where the
# host's font loader (built to read unpacked fonts) finds it.
set(PRISM_WEB_CONSOLE_FONT "" CACHE FILEPATH
  "Console font (.psf.gz) to embed in the web build; empty: the first of Debian's VGA fonts found")
set(web_font ${PRISM_WEB_CONSOLE_FONT})
if(NOT web_font)
  foreach(candidate Uni2-VGA16 Lat15-VGA16 Uni1-VGA16)
    if(EXISTS /usr/share/consolefonts/${candidate}.psf.gz)
      set(web_font /usr/share/consolefonts/${candidate}.psf.gz)
      break()
    endif()
  endforeach()
endif()
if(NOT web_font OR NOT EXISTS ${web_font})
  message(FATAL_ERROR "No console font for the web build's text screens (${web_font}): "
    "install console-setup-linux or set PRISM_WEB_CONSOLE_FONT to a .psf.gz file")
endif()
get_filename_component(web_font_name ${web_font} NAME)
string(REGEX REPLACE "\\.gz$" "" web_font_plain_name ${web_font_name})
if(NOT web_font_plain_name MATCHES "^(Uni2|Lat15|Uni1)-VGA16\\.psf$")
  message(FATAL_ERROR "PRISM_WEB_CONSOLE_FONT: ${web_font} is none of the fonts the text mode looks for "
    "(Uni2-VGA16, Lat15-VGA16 or Uni1-VGA16, .psf or .psf.gz)")
endif()
set(web_font_plain ${CMAKE_BINARY_DIR}/console-font/${web_font_plain_name})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/console-font)
if(web_font_name MATCHES "\\.gz$")
  find_program(PRISM_GZIP gzip REQUIRED)
  execute_process(COMMAND ${PRISM_GZIP} -dc ${web_font} OUTPUT_FILE ${web_font_plain} RESULT_VARIABLE gunzipped)
  if(NOT gunzipped EQUAL 0)
    message(FATAL_ERROR "Cannot unpack the console font ${web_font}")
  endif()
else()
  configure_file(${web_font} ${web_font_plain} COPYONLY)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_font})
# The loader looks for these names in Debian's folder only.
list(APPEND PRISM_WEB_LINK_OPTIONS "--embed-file=${web_font_plain}@/usr/share/consolefonts/${web_font_plain_name}")
