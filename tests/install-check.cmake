# Installs the build under a prefix of its own and checks that everything lands below it and
# that the installed program finds its catalogues there.
# Arguments: -DBUILD=<build folder> -DPREFIX=<fresh prefix>
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

file(STRINGS "${BUILD}/install_manifest.txt" installed)
foreach(file ${installed})
    string(FIND "${file}" "${PREFIX}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "installed outside the prefix: ${file}")
    endif()
endforeach()
foreach(file bin/quillane libexec/quillane/quillane-decode
        share/quillane/locale/de/LC_MESSAGES/default.mo
        share/quillane/locale/es/LC_MESSAGES/default.mo share/quillane/help/index.html
        share/applications/quillane.desktop share/metainfo/org.example.quillane.metainfo.xml
        share/man/man1/quillane.1)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "missing after installation: ${file}")
    endif()
endforeach()
# The helper is started by the program only; it has no place among the user's commands.
if(EXISTS "${PREFIX}/bin/quillane-decode")
    message(FATAL_ERROR "the decoder helper was installed among the commands")
endif()

# What desktops and software centres read must pass their own checks.
foreach(check
        "desktop-file-validate;${PREFIX}/share/applications/quillane.desktop"
        "appstreamcli;validate;--no-net;--explain;${PREFIX}/share/metainfo/org.example.quillane.metainfo.xml")
    execute_process(COMMAND ${check} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed)
        message(FATAL_ERROR "${check}: ${failed}\n${said}")
    endif()
endforeach()

# The program, started in German from where it is installed, reports its menus in German:
# the interface report (the program with a report of its captions) is put beside it.
set(report "${PREFIX}/report")
file(MAKE_DIRECTORY "${PREFIX}/home")
file(COPY "${BUILD}/quillane-uireport" DESTINATION "${PREFIX}/bin")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8 LANGUAGE=
        HOME=${PREFIX}/home XDG_CONFIG_HOME=${PREFIX}/home/.config QUILLANE_UI_REPORT=${report}
        "${PREFIX}/bin/quillane-uireport"
    RESULT_VARIABLE failed TIMEOUT 60)
if(failed)
    message(FATAL_ERROR "the installed program failed: ${failed}")
endif()
file(READ "${report}/captions.txt" captions)
if(NOT captions MATCHES "Datei")
    message(FATAL_ERROR "the installed program did not find its German catalogue:\n${captions}")
endif()
