# Fails when PROGRAM holds code of the page view, the related-items window, the terminal back end
# or the renderer.
execute_process(COMMAND nm -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -C ${PROGRAM} failed")
endif()
foreach(name ShowTopicPage LookUpWordAtCursor DrawPageWindow ShowRelatedItems StartTerminalBackend
             TerminalEnterString RunChildProgram RenderFrame InvalidateScreen ColorModeFor)
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} holds ${name}")
  endif()
endforeach()
