#pragma once

#include <gst/gst.h>

#include "Guid.h"
#include "Unknown.h"

namespace player {

// The DSP plug-in host: a GStreamer audio element of ours that runs a media object, created
// by class id through the component layer, on every buffer that passes (in place of the
// original platform's plug-in host). It negotiates the plug-in's input and output types from
// the caps, preferring 16-bit PCM and offering only formats the plug-in accepts; it calls
// AllocateStreamingResources when streaming starts, ProcessInput and ProcessOutput per
// buffer (ProcessOutput again while the object reports more), Flush on flushes,
// Discontinuity at the end of the stream and FreeStreamingResources at stop. When the
// object cannot be created or refuses every type, audio passes through untouched.
//
// It sits inside the bin given as playbin's audio sink, after playsink's queue, so what the
// plug-in does is heard within a buffer or two.
GstElement* MakeDspHost(const component::Guid& clsid);

// The plug-in object a host made by MakeDspHost runs, for a settings page that should change
// the running plug-in; null while none runs (before streaming starts, after it stops, or when
// the object could not be made or takes none of our formats). Safe from any thread.
component::ComPtr<component::IUnknown> DspHostObject(GstElement* host);

}  // namespace player
