# Every text of the window has its translation: lupdate is run over the
# window's sources into a copy of each .ts file, and no entry may come out
# new or unfinished.
#
#   cmake -DLUPDATE=<lupdate> -DSOURCES=<app folder> -DWORK=<scratch folder>
#         -DTS_FILES=<a.ts;b.ts> -P TranslationsComplete.cmake
file(MAKE_DIRECTORY "${WORK}")
set(failed FALSE)
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(COPY_FILE "${ts}" "${WORK}/${name}")
  execute_process(COMMAND "${LUPDATE}" -silent -locations none -no-obsolete "${SOURCES}" -ts "${WORK}/${name}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "lupdate failed on ${name}")
    set(failed TRUE)
    continue()
  endif()
  file(STRINGS "${WORK}/${name}" lines)
  set(previous "")
  foreach(line IN LISTS lines)
    if(line MATCHES "type=\"unfinished\"")
      message(SEND_ERROR "${name}: no translation after: ${previous}")
      set(failed TRUE)
    endif()
    set(previous "${line}")
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "Some texts are not translated; run the update_translations target and translate them.")
endif()
