# Read by CTest after the GoogleTest cases of this folder are registered.
set_tests_properties(XmlRandomInput.MutatedDocuments PROPERTIES LABELS "fuzz" TIMEOUT 120)
