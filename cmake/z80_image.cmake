# add_z80_image(<name> SOURCE <file.asm> [EQU NAME=VALUE ...] [DEPENDS <files> ...])
#
# Assembles a Z80 program with pasmo during the build and turns the binary and
# its symbol file into <name>.h in the build tree:
#
#   namespace <name> {
#   inline constexpr std::uint8_t bytes[] = {...};
#   namespace symbols { inline constexpr unsigned <label> = 0x....; ... }
#   }
#
# so that C++ code embeds the image and finds every address it must agree
# with by the label's name, never by a hand-counted offset. The header's
# folder is added to the include path of the interface target <name>.
set(Z80_IMAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/z80_image_to_header.cmake)

function(add_z80_image name)
  cmake_parse_arguments(Z80 "" "SOURCE" "EQU;DEPENDS" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/z80)
  set(bin ${out_dir}/${name}.bin)
  set(sym ${out_dir}/${name}.sym)
  set(header ${out_dir}/${name}.h)
  set(equ_args)
  foreach(equ IN LISTS Z80_EQU)
    list(APPEND equ_args --equ ${equ})
  endforeach()
  get_filename_component(source ${Z80_SOURCE} ABSOLUTE)
  get_filename_component(source_dir ${source} DIRECTORY)
  add_custom_command(
    OUTPUT ${bin} ${sym}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${PASMO} ${equ_args} ${source} ${bin} ${sym}
    WORKING_DIRECTORY ${source_dir}
    DEPENDS ${source} ${Z80_DEPENDS}
    COMMENT "Assembling ${name} with pasmo"
    VERBATIM)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DBIN=${bin} -DSYM=${sym} -DHEADER=${header}
            -P ${Z80_IMAGE_SCRIPT}
    DEPENDS ${bin} ${sym} ${Z80_IMAGE_SCRIPT}
    COMMENT "Embedding ${name}"
    VERBATIM)
  add_custom_target(${name}_header DEPENDS ${header})
  add_library(${name} INTERFACE)
  add_dependencies(${name} ${name}_header)
  target_include_directories(${name} INTERFACE ${out_dir})
endfunction()
