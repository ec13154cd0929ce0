# Only platform/ (and the build-time tools, generators and benchmarks) may include system library headers.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/* ${SOURCE_DIR}/engine/* ${SOURCE_DIR}/gfx/* ${SOURCE_DIR}/sound/* ${SOURCE_DIR}/content/*
     ${SOURCE_DIR}/game/* ${SOURCE_DIR}/util/* ${SOURCE_DIR}/registry/* ${SOURCE_DIR}/tests/*)
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2?/|SDL\\.h|AL/|ft2build\\.h|freetype/|fontconfig/|iconv\\.h|pthread\\.h|unistd\\.h|fcntl\\.h|sys/|dirent\\.h|lame/|mpg123|cairo|pango|libimagequant)")
set(found "")
foreach(source IN LISTS sources)
  if(NOT source MATCHES "\\.(cpp|h|hpp|cc)$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(APPEND found "  ${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "System headers outside platform/:\n${found}")
endif()
