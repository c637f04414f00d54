# Compiles the Windows resource script with Debian's i686 windres and checks what it holds.
find_program(WINDRES_EXECUTABLE i686-w64-mingw32-windres)
find_program(PYTHON3_EXECUTABLE python3)
if(NOT WINDRES_EXECUTABLE)
    set(WINDRES_EXECUTABLE i686-w64-mingw32-windres) # the test then fails and says it is missing
endif()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windres)
add_test(NAME windres
    COMMAND ${PYTHON3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windres.py
            ${WINDRES_EXECUTABLE} ${PROJECT_SOURCE_DIR}/resources ${CMAKE_CURRENT_BINARY_DIR}/windres)
