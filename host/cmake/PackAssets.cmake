include_guard(GLOBAL)

# qiongli_pack_assets(<name> <page folder> [STAMP <file>])
# Makes the static library qiongli_assets_<name> holding the folder's files,
# Brotli-compressed, with the function qiongli::host::generated::<name>().
# The folder is listed again on every build (files come and go with the
# page); unchanged input rewrites nothing and so rebuilds nothing.
function(qiongli_pack_assets name folder)
  cmake_parse_arguments(PACK "" "STAMP;QUALITY" "" ${ARGN})
  if(NOT PACK_QUALITY)
    set(PACK_QUALITY 11)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/packed-${name})
  set(generated ${out}/${name}.cpp ${out}/${name}.bin ${out}/${name}.manifest)
  set(args --input ${folder} --output ${out} --name ${name} --quality ${PACK_QUALITY})
  if(PACK_STAMP)
    list(APPEND args --stamp ${PACK_STAMP})
  endif()
  add_custom_target(qiongli_pack_${name}
    COMMAND qiongli-pack-assets ${args}
    BYPRODUCTS ${generated}
    COMMENT "Packing ${folder} into the ${name} asset store"
    VERBATIM)
  # The table's .incbin pulls in the blob, which the compiler cannot see.
  set_source_files_properties(${out}/${name}.cpp PROPERTIES OBJECT_DEPENDS ${out}/${name}.bin)
  add_library(qiongli_assets_${name} STATIC ${out}/${name}.cpp)
  add_dependencies(qiongli_assets_${name} qiongli_pack_${name})
  target_link_libraries(qiongli_assets_${name} PUBLIC qiongli_host)
endfunction()
