target_link_libraries(host_image PUBLIC PNG::PNG)
