# The game as a page's program: crosswire.js, crosswire.wasm and crosswire.data (the content,
# the generated sounds and sprites, the fonts), loaded by web/index.html.
target_sources(crosswire PRIVATE ${PROJECT_SOURCE_DIR}/app/web_bridge.cpp ${PROJECT_SOURCE_DIR}/web/stb_impl.c)
# The C source takes no precompiled header: the game's shared one is C++ only, and a C source
# asking to reuse it stops CMake's generate step.
set_source_files_properties(${PROJECT_SOURCE_DIR}/web/stb_impl.c PROPERTIES COMPILE_OPTIONS "-w"
  SKIP_PRECOMPILE_HEADERS ON)
if(NOT CROSSWIRE_WEB_HOST_CONTENT)
  message(FATAL_ERROR "the web build needs CROSSWIRE_WEB_HOST_CONTENT: the host build's generated content")
endif()
set(web_fonts /usr/share/fonts/truetype/dejavu)
target_link_options(crosswire PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -lidbfs.js -lopenal
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','callMain']" -sINVOKE_RUN=0
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${CROSSWIRE_WEB_HOST_CONTENT}@/content-build"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
set_target_properties(crosswire PROPERTIES SUFFIX ".js")
