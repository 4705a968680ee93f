# Builds the two SDL probes (see CMakeLists.txt here) and fails unless the
# machine's does not compile for want of SDL.h and the video library's does.
#   cmake -DBUILD_DIR=... -P CheckLayers.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target velmora_video_sdl_probe
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe does not compile even with the video library's settings:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target velmora_machine_sdl_probe
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "SDL.h compiles with the machine library's settings: SDL's include path reaches machine/")
endif()
if(NOT output MATCHES "SDL\\.h")
  message(FATAL_ERROR "the machine's probe failed, but not for want of SDL.h:\n${output}")
endif()
