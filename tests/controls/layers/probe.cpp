// Includes one header, named by the build, from a library's place in the layers: the layer
// tests build it where the header may be included, which must compile, and where it may not,
// which must fail because the header cannot be found.
#include VARNOK_PROBE_HEADER

int VarnokLayerProbe() { return 0; }
