# Builds the SDL probes (see CMakeLists.txt here) and fails unless those of
# the machine and the input do not compile for want of SDL.h and those of the
# video and host libraries do.
#   cmake -DBUILD_DIR=... -P CheckLayers.cmake
foreach(layer video host)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target velmora_${layer}_sdl_probe
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the probe does not compile even with the ${layer} library's settings:\n${output}")
  endif()
endforeach()
foreach(layer machine input)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target velmora_${layer}_sdl_probe
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    message(FATAL_ERROR "SDL.h compiles with the ${layer} library's settings: SDL's include path reaches ${layer}/")
  endif()
  if(NOT output MATCHES "SDL\\.h")
    message(FATAL_ERROR "the ${layer}'s probe failed, but not for want of SDL.h:\n${output}")
  endif()
endforeach()
