# qvzep-run is a host program: it includes only the public header and links
# the shared library, as any application would.
target_link_libraries(qvzep-run PRIVATE qvzep)
