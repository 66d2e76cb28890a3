#include "platform/media_pipeline.h"

#include "platform/gst_ptr.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::media {
namespace {

// Calls `visit` on each item until it answers false or the items run out.
template <typename Visit>
void forEachItem(GstIterator* it, Visit visit)
{
    gst::Value item;
    for (bool more = true; more;) {
        switch (gst_iterator_next(it, item.get())) {
        case GST_ITERATOR_OK:
            more = visit(g_value_get_object(item.get()));
            // The reset drops the item's reference, so a visitor must take its own to keep the
            // object.
            g_value_reset(item.get());
            break;
        case GST_ITERATOR_RESYNC:
            // The walk starts over here and may visit an item twice; the visitors keep only a flag
            // or a maximum, so that does no harm.
            gst_iterator_resync(it);
            break;
        default:
            more = false;
        }
    }
}

// Calls `visit` on every element of the pipeline, children of bins included.
template <typename Visit>
void forEachElement(GstElement* pipeline, Visit visit)
{
    gst::Iterator it(gst_bin_iterate_recurse(GST_BIN(pipeline)));
    forEachItem(it.get(), [&](gpointer object) {
        visit(GST_ELEMENT(object));
        return true;
    });
}

// Whether a streaming thread on one of `element`'s pads is in `state`.
bool hasPadTaskIn(GstElement* element, GstTaskState state)
{
    bool found = false;
    gst::Iterator pads(gst_element_iterate_pads(element));
    forEachItem(pads.get(), [&](gpointer pad) {
        found = gst_pad_get_task_state(GST_PAD(pad)) == state;
        return !found;
    });
    return found;
}

}  // namespace

bool anyTaskRunning(GstElement* pipeline)
{
    bool running = false;
    forEachElement(pipeline, [&](GstElement* element) {
        if (!running) running = hasPadTaskIn(element, GST_TASK_STARTED);
    });
    return running;
}

bool restartStoppedStream(GstElement* pipeline)
{
    gint audioStreams = 0, videoStreams = 0;
    g_object_get(pipeline, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    // With no stream found yet, false leaves the settle loop free to ask again on a later round.
    if (audioStreams + videoStreams == 0) return false;
    // The seek goes to the element whose thread stopped: through the sinks it
    // would wait on the preroll that never comes.
    bool restarted = false;
    forEachElement(pipeline, [&](GstElement* element) {
        if (!restarted && hasPadTaskIn(element, GST_TASK_PAUSED))
            restarted = gst_element_seek_simple(element, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
    });
    return restarted;
}

bool stoppedNotLinked(GstMessage* error)
{
    const GstStructure* details = nullptr;
    gst_message_parse_error_details(error, &details);
    gint flow = GST_FLOW_OK;
    // An error without this detail counts as a real one.
    return details && gst_structure_get_int(details, "flow-return", &flow) && flow == GST_FLOW_NOT_LINKED;
}

std::int64_t parsedDuration(GstElement* pipeline)
{
    const GType parser = g_type_from_name("GstBaseParse");
    // The type is looked up by name and is 0 until something has registered it, so then no parser
    // can be in the pipeline.
    if (parser == 0) return -1;
    std::int64_t best = -1;
    forEachElement(pipeline, [&](GstElement* element) {
        if (!G_TYPE_CHECK_INSTANCE_TYPE(element, parser)) return;
        gst::Pad sink(gst_element_get_static_pad(element, "sink"));
        gst::Pad src(gst_element_get_static_pad(element, "src"));
        gint64 bytes = -1, ns = -1;
        // The parser turns the byte size upstream of it into time by its own rate: 400000 bytes at
        // 16000 bytes a second give 25 s. The longest answer wins.
        if (sink && src && gst_pad_peer_query_duration(sink.get(), GST_FORMAT_BYTES, &bytes) && bytes > 0 &&
            gst_pad_query_convert(src.get(), GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &ns) && ns > 0)
            best = std::max<std::int64_t>(best, ns);
    });
    return best;
}

StateChange setStateWithin(GstElement* pipeline, GstState target, std::chrono::milliseconds limit)
{
    struct Change {
        std::mutex lock;
        std::condition_variable done;
        bool returned = false;
        GstStateChangeReturn result = GST_STATE_CHANGE_FAILURE;
    };
    const auto change = std::make_shared<Change>();
    auto make = [change, target](gst::Element owned) {
        const GstStateChangeReturn result = gst_element_set_state(owned.get(), target);
        owned.reset();  // before the caller goes on: the caller's reference is the last one
        const std::lock_guard<std::mutex> hold(change->lock);
        change->result = result;
        change->returned = true;
        change->done.notify_all();
    };
    try {
        std::thread(make, gst::share(pipeline)).detach();
    } catch (const std::system_error&) {
        make(gst::share(pipeline));  // a pipeline left running would play on with no one to stop it
    }
    std::unique_lock<std::mutex> hold(change->lock);
    if (!change->done.wait_for(hold, limit, [&] { return change->returned; })) return StateChange::Stuck;
    return change->result == GST_STATE_CHANGE_FAILURE ? StateChange::Failed : StateChange::Done;
}

void returnFreedMemory() { malloc_trim(0); }

}  // namespace platform::media
