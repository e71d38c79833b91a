# Writes the man page of one program from its help texts with help2man:
# the program's own --help and --version, and one section with the --help
# of each of its subcommands.
#   cmake -DPROGRAM=path -DNAME=reelcart -DSUMMARY=text -DCOMMANDS=build,preview
#         -DOUTPUT=reelcart.1 -DHELP2MAN=path -P man_page.cmake
set(include_file "${OUTPUT}.include")
file(WRITE "${include_file}" "[COMMANDS]\n")
string(REPLACE "," ";" COMMANDS "${COMMANDS}")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME} ${command} --help failed")
  endif()
  string(REPLACE "\\" "\\\\" help "${help}")
  file(APPEND "${include_file}" ".SS \"${NAME} ${command}\"\n.nf\n${help}.fi\n")
endforeach()
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${SUMMARY}" "--include=${include_file}"
          "--output=${OUTPUT}" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${NAME}")
endif()
