# Writes DIR/sw.js from SW with @BUILD@ replaced by a hash of the files the worker keeps.
set(stamp "")
foreach(f index.html hushfall.js hushfall.wasm hushfall.data manifest.webmanifest)
  file(SHA256 ${DIR}/${f} h)
  string(APPEND stamp ${h})
endforeach()
string(SHA256 stamp "${stamp}")
string(SUBSTRING ${stamp} 0 16 BUILD)
configure_file(${SW} ${DIR}/sw.js @ONLY)
