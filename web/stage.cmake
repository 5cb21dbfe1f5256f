cmake_policy(SET CMP0057 NEW)
# Lays out the servable page: start page and privacy page at the root, the
# style sheets under styles/, pictures under assets/, the symbol font with its
# licence under fonts/, the two programs.
set(files
  "${SRC}/assets/index.html=index.html"
  "${SRC}/web/boot.js=boot.js"
  "${PROGRAM}/game.js=game.js"
  "${PROGRAM}/game.wasm=game.wasm"
  "${FONTS}/qiongli-symbols.woff2=fonts/qiongli-symbols.woff2")
file(GLOB font_notes ${SRC}/assets/fonts/*)
foreach(f ${font_notes})
  get_filename_component(n ${f} NAME)
  list(APPEND files "${f}=fonts/${n}")
endforeach()
if(EXISTS ${SRC}/assets/privacy.html)
  list(APPEND files "${SRC}/assets/privacy.html=privacy.html")
endif()
if(EXISTS ${SRC}/LICENSE)
  list(APPEND files "${SRC}/LICENSE=LICENSE")
endif()
file(GLOB styles ${SRC}/assets/styles/*.css)
foreach(f ${styles})
  get_filename_component(n ${f} NAME)
  list(APPEND files "${f}=styles/${n}")
endforeach()
file(GLOB pictures ${SRC}/assets/*.svg ${SRC}/assets/*.png ${SRC}/assets/*.webp)
foreach(f ${pictures})
  get_filename_component(n ${f} NAME)
  list(APPEND files "${f}=assets/${n}")
endforeach()

set(wanted "")
foreach(entry ${files})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(dir ${OUT}/${to} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${from} ${OUT}/${to} ONLY_IF_DIFFERENT)
  list(APPEND wanted ${OUT}/${to})
endforeach()

file(GLOB_RECURSE present ${OUT}/*)
foreach(f ${present})
  if(NOT f IN_LIST wanted)
    file(REMOVE ${f})
  endif()
endforeach()
file(TOUCH ${STAMP})
