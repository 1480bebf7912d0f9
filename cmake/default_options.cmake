# Writes the default "option.ini" to OUT unless a file is there.
if(NOT EXISTS "${OUT}")
    file(WRITE "${OUT}" "draw = OpenGL\nquicktalk = no\n")
endif()
