# Groups of test sources compiled as one translation unit each (see
# tests/CMakeLists.txt): qvzep_unity_group(SUBSYSTEM SOURCE...) names sources
# of tests/SUBSYSTEM without ".cpp". A group holds up to eight sources or
# about 2,000 lines; the slowest sources to compile stay on their own, so that
# the groups spread over the processors. Names that no source has any more
# are ignored.
qvzep_unity_group(api
  data_location_test decode_photo_test head_output_test
  head_part_grafting_test host_api_test identifier_maps_test
  identifier_table_test late_value_waits_test)
qvzep_unity_group(api
  job_claim_test live_records_test live_threads_test
  loader_buffer_test node_bookmarks_test point_code_maps_test
  qv_thread_test remove_eyelashes_test)
qvzep_unity_group(api
  job_entry_test result_codes_test sample_data_test
  template_choices_test template_loading_test validate_job_test)
qvzep_unity_group(arraylib
  array_value_test assignment_test elementwise_test
  mtimes_equality_test operators_test polyline_resampling_test
  reductions_test set_builtins_test)
qvzep_unity_group(arraylib
  shape_builtins_test spline_test subscript_test
  zep_string_test)
qvzep_unity_group(colourmodel
  cell_colours_test cluster_distance_test region_sampling_test)
qvzep_unity_group(finishing
  appearance_run_test appearance_truth_test creation_record_test
  gbuffer_blender_test glasses_fitting_test hair_placement_test
  hair_texture_synthesis_test head_region_map_test)
qvzep_unity_group(finishing
  modeller_test mono_mask_slicer_test skin_colour_matcher_test
  template_morph_accuracy_test texture_callback_test texture_gbuffers_test
  texture_projection_test)
qvzep_unity_group(finishing
  triangle_rasteriser_test world_space_test zep_traverse_callback_test)
qvzep_unity_group(foundation
  alpha_bitmap_test bitmap_test bmp_image_test
  cluster_tree_test error_model_test file_access_test
  file_table_test float_array_6d_test)
qvzep_unity_group(foundation
  float_vector_arithmetic_test float_vector_storage_test gaussian_pyramid_test
  grey_bitmap_test image_unscrambler_test job_state_test
  jpeg_memory_test keystream_test)
qvzep_unity_group(foundation
  laplacian_pyramid_test mono_pyramid_test package_test
  product_equality_test pyramid_filter_equality_test qvscramble_tool_test
  radial_basis_morph_test scrambled_file_test)
qvzep_unity_group(foundation
  small_block_pool_test tga_image_test zep_exception_test)
qvzep_unity_group(job
  job_resources_test kob_record_test kob_test
  photo_info_test spline_knowledge_test)
qvzep_unity_group(location
  face_location_test face_locator_renders_test face_templates_test
  feature_maps_test profile_model_test side_orientation_test)
qvzep_unity_group(modeltrain
  front_models_test model_point_dictionary_test shape_statistics_test)
qvzep_unity_group(pipeline
  allocation_failure_test controller_order_test hostile_data_location_test
  qvzep_run_parsers_test recording_stages sample_job
  shared_library shared_library_late_values_test)
qvzep_unity_group(pipeline
  head_report host_thread_jobs_test shared_library_results_test vision_results_test)
qvzep_unity_group(reconstruction
  cameras_test contour_fit_test fp_deriver_test
  ground_truth_test group_morph_test head_fp_test
  head_image_test head_rec_test)
qvzep_unity_group(reconstruction
  rbf_fp_morph_test view_points_test vision_reconstruction_test)
qvzep_unity_group(scenegraph
  animation_test appearance_test attribute_arrays_test
  bone_pose_set_test bucket_pqueue_test compact_array_test
  compressed_blocks_test containers_test)
qvzep_unity_group(scenegraph
  fp_collection_test fp_coords_test grouping_transform_test
  head_file_test head_mesh_fixture_test hostile_records_test
  identifier_manager_test int_hash_set_test)
qvzep_unity_group(scenegraph
  indexed_triangle_mesh_test math_types_test memory_stream_test
  mesh_element_arrays_test mesh_iterator_test mesh_topology_test
  node_factory_test progressive_mesh_digest_test)
qvzep_unity_group(scenegraph
  node_pool_order_test node_pool_test other_leaves_test
  pmesh_reserved_test progressive_mesh_build_test progressive_mesh_functions_test
  progressive_mesh_head_test qvh_dump_tool_test)
qvzep_unity_group(scenegraph
  progressive_mesh_record_test shape_test spline_kernel_test
  stream_round_trip_test triangle_mesh_test vertex_split_test
  weights_test)
qvzep_unity_group(shapemodel
  colour_search_test face_steps_test fit_to_points_test
  gabor_filter_bank_test geometry_test jet_matchers_test
  model_loader_test region_colour_test)
qvzep_unity_group(shapemodel
  placement_test search_step_test)
