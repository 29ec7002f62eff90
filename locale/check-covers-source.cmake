# Fails when a text marked for translation in the source has no translated entry in the
# catalogue: the texts are extracted as scripts/update-po.sh extracts them and compared with
# the catalogue's entries, wherever in the file they stand (run as a test by CMakeLists.txt).
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
string(REPLACE ";" "\n" list "${sources}")
file(WRITE ${WORK_DIR}/sources.txt "${list}\n")
execute_process(COMMAND ${XGETTEXT} --files-from=${WORK_DIR}/sources.txt
        --output=${WORK_DIR}/source.pot --from-code=UTF-8 --language=C++ --qt
        --keyword=tr_ --keyword=tr --keyword=N_ --keyword=QT_TR_NOOP --add-location=file
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext could not extract the texts: ${errors}")
endif()
# msgcmp counts an untranslated or fuzzy entry as missing; entries the source no longer uses
# are only warned about.
execute_process(COMMAND ${MSGCMP} --no-fuzzy-matching ${CATALOGUE} ${WORK_DIR}/source.pot
    RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_VARIABLE report)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CATALOGUE} lacks a translation of texts in src/ "
        "(see ${WORK_DIR}/source.pot):\n${report}")
endif()
