# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the .deb: the
# manual pages go compressed, as Debian keeps them ("gzip -9n": no name or
# time in the header, so the same pages make the same package).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man1/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual pages staged under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page}: ${status}")
  endif()
endforeach()
