# cmake -DGENERATOR=<sampledata program> -DFOLDER=<folder> -P WriteSampleData.cmake
# Writes the sample data set into the folder whole or not at all: the tests take the folder as they find it, and one
# left by a failed or an earlier run must not pass for this run's.
file(REMOVE_RECURSE "${FOLDER}" "${FOLDER}.new")
execute_process(COMMAND "${GENERATOR}" "${FOLDER}.new" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${FOLDER}.new")
  message(FATAL_ERROR "the sample data set was not written (${result})")
endif()
file(RENAME "${FOLDER}.new" "${FOLDER}")
