# zlib behind the host's deflate, gzip and ZIP readers (no engine sees its header).
target_link_libraries(host_common PUBLIC ZLIB::ZLIB)
