# Assembles SOURCE with the project's assembler and fails unless the result
# equals the shipped ROM byte for byte.
#   cmake -DPYTHON=python3 -DASSEMBLER=... -DSOURCE=... -DROM=... -DOUTPUT=... -P CheckShippedRom.cmake
execute_process(COMMAND ${PYTHON} ${ASSEMBLER} ${SOURCE} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the assembler failed on ${SOURCE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${ROM} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${ROM} is not what ${SOURCE} assembles to: run "
                      "python3 tools/chip8asm.py ${SOURCE} ${ROM}")
endif()
