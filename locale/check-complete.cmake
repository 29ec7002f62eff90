# Fails when a catalogue has untranslated or fuzzy entries (run as a test by CMakeLists.txt).
execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null ${CATALOGUE}
    RESULT_VARIABLE result ERROR_VARIABLE statistics OUTPUT_VARIABLE statistics)
string(STRIP "${statistics}" statistics)
message(STATUS "${CATALOGUE}: ${statistics}")
if(NOT result EQUAL 0 OR statistics MATCHES "untranslated|fuzzy")
    message(FATAL_ERROR "${CATALOGUE} is not completely translated: ${statistics}")
endif()
