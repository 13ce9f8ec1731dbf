# Runs the generator at build time and embeds what it writes: the three
# blocks become arrays in artgen_blocks, with their layout as constants in a
# generated header; the previews land next to them for people to look at.
# The generator to run: this build's own, or one a web build made natively.
if(NOT DEFINED PRISM_ARTGEN_COMMAND)
  set(PRISM_ARTGEN_COMMAND artgen)
  set(PRISM_ARTGEN_DEPENDS artgen)
endif()
set(artgen_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(artgen_preview ${CMAKE_CURRENT_BINARY_DIR}/preview)
set(artgen_outputs
  ${artgen_generated}/picture.bin
  ${artgen_generated}/palettes.bin
  ${artgen_generated}/mixed.bin
  ${artgen_generated}/include/artgen/builtin_blocks_layout.h
  ${artgen_generated}/builtin_blocks_data.cpp)
add_custom_command(
  OUTPUT ${artgen_outputs}
  COMMAND ${PRISM_ARTGEN_COMMAND} ${artgen_generated} ${artgen_preview}
  DEPENDS ${PRISM_ARTGEN_DEPENDS}
  COMMENT "Generating the built-in picture, palettes, art and music"
  VERBATIM)

add_library(artgen_blocks STATIC ${artgen_generated}/builtin_blocks_data.cpp)
target_include_directories(artgen_blocks PUBLIC ${artgen_generated}/include)

# The portrait is ray-marched and painted on every build; optimised code
# keeps that to a moment even in debug builds. Its arithmetic is plain IEEE
# double either way (no fast-math, no contraction across the standard), so
# the bytes do not depend on the build type.
if(TARGET artgen_lib)
  file(GLOB artgen_art_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set_source_files_properties(${artgen_art_sources} PROPERTIES COMPILE_OPTIONS -O2)

  # The portrait's rays are shared out among threads, each owning whole rows.
  target_link_libraries(artgen_lib PUBLIC Threads::Threads)
endif()
