file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT} "// Made from ${INPUT}; do not edit.\nextern const char ${SYMBOL}[] = {${bytes} '\\0'};\n")
