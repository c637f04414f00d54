# A person's session on a real (virtual) X server: open, save, Ctrl+F4. No offscreen platform here.
add_test(NAME e2e
    COMMAND timeout --kill-after=10 120
            xvfb-run -a -s "-screen 0 1280x1024x24"
            bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/open-save.sh $<TARGET_FILE:telvanor>
                 ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/commands/quadrants.bmp)
set_tests_properties(e2e PROPERTIES ENVIRONMENT "LANG=C.UTF-8;QT_QPA_PLATFORM=xcb" TIMEOUT 150)
