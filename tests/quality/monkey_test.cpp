// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded stream of random input over the whole app on the test device and the real assets:
// taps on the controls that are shown and on random points, presses, moves and releases
// anywhere, pinches and turns in every phase, the device keys, frame ticks, picker answers
// (photos, broken files, cancels, errors), saves that complete or are refused, and answers
// that arrive after their screen was left. After every event the app's invariants are checked.
// TINTA_MONKEY_EVENTS sets the length, TINTA_MONKEY_SEED replays a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "engine/bitmap_node.h"
#include "engine/text_field.h"
#include "tests/quality/quality_support.h"

// Included after quality_support.h, which tells whether AddressSanitizer is on.
#ifdef TINTA_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace tinta::testing::quality {
namespace {

// What a crash handler can print: the run's seed and the event being handled.
volatile unsigned long long gSeed = 0;
// A negative value means that no event is being handled, and reportCrash then prints nothing. The
// test loop stores the event's index here before it calls step().
volatile long gEvent = -1;
// Set by the first report, so that a second route into reportCrash during the same death, such as
// an abort that follows the sanitizer's callback, prints nothing more.
volatile sig_atomic_t gReported = 0;

// Runs inside a signal handler, where printf and allocation are not allowed, so it fills a stack
// buffer from its end and hands it to write(). For 305 it stores '5', '0', '3' at indexes 23, 22,
// 21 and writes the 3 bytes from index 21.
void writeNumber(unsigned long long n) {
    // The largest 64-bit number has 20 digits, so 24 bytes leave room to spare.
    char buf[24];
    int i = sizeof buf;
    // The body runs before the test, so that zero still gives one digit.
    do {
        buf[--i] = char('0' + n % 10);
        n /= 10;
    } while (n && i > 0);
    (void)!write(2, buf + i, sizeof buf - i);
}

// Shared by the sanitizer's death callback and the signal handler. It uses stack arrays, the
// volatile globals and write(), so it needs neither the heap nor stdio, which may be broken by the
// time it runs.
void reportCrash() {
    if (gReported || gEvent < 0) return;
    // Marked before the first write, so that a fault while writing does not start a second report.
    gReported = 1;
    // The arrays include their terminating zero, which is why the writes below pass the size less
    // one.
    const char a[] = "\nmonkey: died at event ", b[] = " of seed ", c[] = " (TINTA_MONKEY_SEED=", d[] = " replays it)\n";
    (void)!write(2, a, sizeof a - 1);
    writeNumber((unsigned long long)gEvent);
    (void)!write(2, b, sizeof b - 1);
    writeNumber(gSeed);
    (void)!write(2, c, sizeof c - 1);
    writeNumber(gSeed);
    (void)!write(2, d, sizeof d - 1);
}

void onFatalSignal(int sig) {
    reportCrash();
    // The default action has to be back in place before the signal is raised again: the process
    // then ends by the original signal, as its parent expects to see, instead of entering this
    // handler once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Expects gSeed to be set already, since a crash from here on may print it.
void installCrashReport() {
#ifdef TINTA_ADDRESS_SANITIZER
    __sanitizer_set_death_callback(reportCrash);  // a sanitizer's report ends the process
#endif
    // With AddressSanitizer on, SIGABRT alone is taken over; the other signals stay with the
    // sanitizer's own handlers, whose report then reaches reportCrash through the death callback.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        if (!kAddressSanitizer || sig == SIGABRT) std::signal(sig, onFatalSignal);
}

// The values are used as indexes into kWeights, so a new action needs its weight at the same
// position, and Count must stay last because it gives the number of actions.
enum class Action {
    TapBack, TapControl, TapPoint, PressControl, PressPoint, Move, Release, Pinch, Turn, BackKey, MenuKey, SearchKey,
    OtherKey, Tick, AnswerPhoto, AnswerBroken, AnswerCancel, AnswerError, Gallery, Draw, Count
};

// How often each action comes, out of the sum.
const double kWeights[] = {
    /*TapBack*/ 0.6,   /*TapControl*/ 24, /*TapPoint*/ 5,   /*PressControl*/ 5, /*PressPoint*/ 3,  /*Move*/ 14,
    /*Release*/ 6,     /*Pinch*/ 3,      /*Turn*/ 3,         /*BackKey*/ 1,     /*MenuKey*/ 1,
    /*SearchKey*/ 1,   /*OtherKey*/ 0.5, /*Tick*/ 18,        /*AnswerPhoto*/ 6, /*AnswerBroken*/ 2,
    /*AnswerCancel*/ 2, /*AnswerError*/ 1.5, /*Gallery*/ 0.8, /*Draw*/ 0.4,
};
// Compares the lengths and not the order, which has to be kept by hand. The weights add up to
// 97.8, so TapControl's 24 makes it about one event in four, and Draw's 0.4 about one in 240.
static_assert(std::size(kWeights) == size_t(Action::Count));

// Owns the app under test and a small model of what it should be doing. step() takes a snapshot,
// act() sends one event, and check() compares the app with the snapshot and with what earlier
// events left in the model. The random choices come from one generator, so adding, removing or
// reordering a draw changes what an old seed replays.
class Monkey {
public:
    // A failed start is not reported here. The caller must ask started() before the first step(),
    // which uses the harness without testing it.
    explicit Monkey(unsigned long long seed) : rng_(seed), pick_(std::begin(kWeights), std::end(kWeights)) {
        start();
    }

    bool started() const { return h_ && h_->ok(); }
    const std::string& why() const { return why_; }
    // Oldest event first, because act() appends at the back and trims at the front.
    std::string trail() const {
        std::string s;
        for (const std::string& t : trail_) s += "  " + t + "\n";
        return s;
    }
    int restarts() const { return restarts_; }
    long visits() const { return visits_; }
    long loads() const { return loads_; }
    long saves() const { return saves_; }
    // The device's count goes away with its harness at a restart, so the counts of earlier
    // harnesses are added from droppedBefore_.
    long stale() const { return long(h_->device().completions().dropped()) + droppedBefore_; }

    // One random event and the checks after it; false when an invariant broke.
    bool step() {
        // Taken before the event, because check() works on differences: screen entries and save
        // requests count for this event when they exceed these values.
        before_ = {h_->state(), h_->label(), h_->root().stateEntries(), h_->gallery().addsRequested()};
        // Both results belong to a single event. Left over from an earlier one, they could excuse
        // an exit or answer for a key that was not pressed.
        exitAllowed_ = false;
        keySuppressed_.reset();
        act(Action(pick_(rng_)));
        return check();
    }

private:
    struct Before {
        int state = 0;
        std::string label;
        int entries = 0, adds = 0;
    };

    // Used for the first launch and again after each permitted exit. The counters, the trail and
    // the first-visit node counts in screenNodes_ live on across restarts, so a screen is held to
    // the same count in a later launch.
    void start() {
        // Has to come before the next line, which destroys the old harness and its count.
        if (h_) droppedBefore_ += h_->device().completions().dropped();
        h_ = std::make_unique<Harness>();
        if (!h_->ok()) return;
        // The reference for later returns to the menu, measured anew at each start, before any
        // event has reached the app.
        menuNodes_ = countNodes(h_->stage().root());
        // Lies so far before the first frame that a saving indicator shown with no save asked for
        // counts as overdue.
        lastAddFrame_ = -1000;
        onEntered();
    }

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    // uniform() yields values from 0 up to but not including 1, so a p of 0 cannot succeed and a p
    // of 1 cannot fail.
    bool chance(double p) { return uniform(0, 1) < p; }
    // The vector must not be empty: size() - 1 would wrap round to the largest size_t. The result
    // refers into v, so v has to outlive its use.
    template <class T>
    const T& oneOf(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }

    // Every node under the current screen that is drawn, answers the pointer and listens to it.
    std::vector<Node*> controls() {
        std::vector<Node*> out;
        // An explicit stack in place of recursion. The resulting order is fixed by the tree, which
        // a replay depends on, as the random index picks from this list.
        std::vector<Node*> todo = {&h_->root().node()};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            // Skipping here also drops the whole subtree, since the children are pushed further
            // down.
            if (!n->visible() || n->isMask() || !n->mouseEnabled()) continue;
            if (n->hasListeners(EventType::Tap) || n->hasListeners(EventType::Press) ||
                n->hasListeners(EventType::Release))
                out.push_back(n);
            // A node that keeps the pointer from its children may still be a target itself, so it
            // has been collected before this test.
            if (n->mouseChildren())
                for (const auto& k : n->children()) todo.push_back(k.get());
        }
        return out;
    }

    // A control to aim at: the screen's own buttons half of the time (a strip of 74 thumbnails
    // would drown them), any listening node otherwise. The menu's exit and the screens' back
    // buttons are rarely taken, so that visits go deep.
    Node* someControl(std::string& name) {
        // Null when the label belongs to none of the listed screens; the choice then falls to the
        // listening nodes.
        const ScreenRow* row = screenByLabel(h_->label());
        if (row && chance(0.5)) {
            // Repeats act as weights: of 17 entries, search has 3 and save has 2. The list serves
            // several screens at once, and a name that the present one lacks or hides makes
            // control() return null, which leads on to the general choice below.
            const char* named[] = {row->search, row->search, row->search, row->save,  row->save,
                                   row->badge,  "b_reset1",  "b_reset2",  "b_reset3", "b_reset4",
                                   "b8",        "sliderKnob",
                                   // the special-effects screen: turns, effects (one pro, J2), a pro button
                                   "ROTARCW",   "ROTARCCW2", "miniWPA3", "miniWPJ2", "b2_pro"};
            const char* n = named[std::uniform_int_distribution<size_t>(0, std::size(named) - 1)(rng_)];
            if (Node* c = control(*h_, n)) {
                name = n;
                return c;
            }
        }
        std::vector<Node*> all = controls();
        // Each rejected exit or back button costs one try. After four rejections, or with nothing
        // listening, the result is null and aim() takes a random point instead.
        for (int tries = 0; tries < 4 && !all.empty(); ++tries) {
            Node* c = oneOf(all);
            if (c->name() == "btnExit" && !chance(0.02)) continue;
            if (row && c->name() == row->back && !chance(0.1)) continue;
            name = c->name();
            return c;
        }
        return nullptr;
    }

    // Reaches 20 units past each edge, so that some events land outside the stage.
    Point somePoint() { return {uniform(-20, h_->stage().width() + 20), uniform(-20, h_->stage().height() + 20)}; }

    // Where a pointer or gesture event goes: a control's centre or a random point.
    Point aim(bool atControl, std::string& what) {
        // With no control found, this falls through to a random point, so a position is returned
        // in either case.
        if (atControl)
            if (Node* c = someControl(what)) return h_->centreOf(*c);
        Point p = somePoint();
        what = "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
        return p;
    }

    // Releasing at p would finish a tap on the menu's exit button.
    bool releaseExits(Point p) {
        // Must be asked before the event is sent, since the event may replace the screen. The hit
        // may be a node inside the button, hence the question whether the button contains it
        // rather than a comparison.
        Node* exitButton = before_.state == app::AppRoot::kMainMenu ? h_->find("btnExit") : nullptr;
        Node* hit = h_->stage().hitTest(p);
        return exitButton && hit && exitButton->contains(hit);
    }

    GesturePhase somePhase() {
        // Mostly well-formed gestures, sometimes phases out of order.
        GesturePhase p = gesturing_ ? (chance(0.7) ? GesturePhase::Update : GesturePhase::End) : GesturePhase::Begin;
        // Relies on the three phases being numbered 0 to 2. One draw in ten lands here, and may
        // still give the phase that was in order.
        if (chance(0.1)) p = GesturePhase(std::uniform_int_distribution<int>(0, 2)(rng_));
        // Follows the phase really sent, even one out of order. Pinch and turn share this flag, so
        // a gesture begun as a pinch can be continued or ended as a turn.
        gesturing_ = p != GesturePhase::End;
        return p;
    }

    static const char* phaseName(GesturePhase p) {
        return p == GesturePhase::Begin ? "begin" : p == GesturePhase::Update ? "update" : "end";
    }

    // Sends one event to the app and leaves for check() what it cannot read from the app
    // afterwards: the action, whether an exit was allowed, whether a key was suppressed and
    // whether drawing failed.
    void act(Action a) {
        std::string what;
        std::ostringstream log;
        switch (a) {
            case Action::TapBack:
            case Action::TapControl:
            case Action::TapPoint: {
                const ScreenRow* row = screenByLabel(h_->label());
                // Null also when the screen has no back button on show; TapBack then becomes a tap
                // on some control.
                Node* back = a == Action::TapBack && row ? control(*h_, row->back) : nullptr;
                Point p = back ? h_->centreOf(*back) : aim(a != Action::TapPoint, what);
                if (back) what = row->back;
                // Worked out before the tap, because afterwards the screen under the point may be
                // another one.
                exitAllowed_ = releaseExits(p);
                h_->tapAt(p);
                log << "tap " << what;
                break;
            }
            case Action::PressControl:
            case Action::PressPoint: {
                Point p = aim(a == Action::PressControl, what);
                h_->pressAt(p);
                log << "press " << what;
                break;
            }
            case Action::Move: {
                // Mostly a step from where the pointer is (a drag when it is down), else a jump.
                Point at = h_->stage().pointer();
                // The steps are relative to the last pointer position, so a run of moves after a
                // press makes a connected drag that can also wander off the stage.
                Point p = chance(0.8) ? Point{at.x + uniform(-60, 60), at.y + uniform(-40, 40)} : somePoint();
                h_->moveTo(p);
                log << "move (" << int(p.x) << "," << int(p.y) << ")" << (h_->stage().pointerIsDown() ? " down" : "");
                break;
            }
            case Action::Release: {
                Point at = h_->stage().pointer();
                // Releasing where the pointer already is can complete a tap after a press; the
                // other releases end a drag with a jump.
                Point p = chance(0.7) ? at : somePoint();
                exitAllowed_ = releaseExits(p);
                h_->releaseAt(p);
                log << "release (" << int(p.x) << "," << int(p.y) << ")";
                break;
            }
            case Action::Pinch: {
                Point p = aim(chance(0.6), what);
                GesturePhase phase = somePhase();
                // Drawing the exponent makes shrinking and enlarging equally likely: the factor
                // runs from about 0.30 to 3.32, and halving is as likely as doubling.
                double f = std::exp(uniform(-1.2, 1.2));
                // In one pinch out of five the two axes get separate factors, to try the uniform
                // scale that checkCollage() and the look screens insist on.
                h_->stage().zoomGesture(p, f, chance(0.8) ? f : std::exp(uniform(-1.2, 1.2)), phase);
                log << "pinch " << phaseName(phase) << " " << f << " at " << what;
                break;
            }
            case Action::Turn: {
                Point p = aim(chance(0.6), what);
                GesturePhase phase = somePhase();
                double deg = uniform(-120, 120);
                h_->stage().rotateGesture(p, deg, phase);
                log << "turn " << phaseName(phase) << " " << deg << " at " << what;
                break;
            }
            // The returned flag tells whether the app suppressed the key's default action. Back
            // must do so and the other keys must not, which check() enforces.
            case Action::BackKey: keySuppressed_ = h_->key(Key::Back); log << "back key"; break;
            case Action::MenuKey: keySuppressed_ = h_->key(Key::Menu); log << "menu key"; break;
            case Action::SearchKey: keySuppressed_ = h_->key(Key::Search); log << "search key"; break;
            case Action::OtherKey: keySuppressed_ = h_->key(Key::Other); log << "other key"; break;
            case Action::Tick: {
                // Single frames leave room for events between a request and its answer; the longer
                // runs of 2 to 30 let waiting work finish.
                int n = chance(0.9) ? 1 : std::uniform_int_distribution<int>(2, 30)(rng_);
                h_->tick(n);
                log << "tick " << n;
                break;
            }
            case Action::AnswerPhoto:
            case Action::AnswerBroken:
            case Action::AnswerCancel:
            case Action::AnswerError: {
                // One answer per opened picker; it is given at the next tick, by which time the
                // screen may have been left.
                if (!h_->gallery().pickerOpen() || answeredPick_ == h_->gallery().picksOpened()) {
                    // The event still does something useful: it moves time on, which may bring an
                    // earlier answer in.
                    h_->tick();
                    log << "tick (no picker waiting)";
                    break;
                }
                // The running count of opened pickers serves as the identity of the present one,
                // so a picker that stays open is not answered twice.
                answeredPick_ = h_->gallery().picksOpened();
                if (a == Action::AnswerPhoto || a == Action::AnswerBroken) {
                    const std::string& f = oneOf(a == Action::AnswerPhoto ? goodPhotos() : badPhotos());
                    h_->gallery().queuePick(fixture(f));
                    log << "picker answers " << f;
                } else if (a == Action::AnswerCancel) {
                    h_->gallery().queueCancel();
                    log << "picker cancelled";
                } else {
                    h_->gallery().queueError();
                    log << "picker fails";
                }
                break;
            }
            case Action::Gallery: {
                // These switches stay as set until another Gallery event changes them, apart from
                // the request to refuse the next save, so long stretches of a run can pass without
                // picker or save support.
                FakeGallery& g = h_->gallery();
                switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
                    case 0: g.pickSupported = chance(0.7); break;
                    case 1: g.addSupported = chance(0.7); break;
                    case 2: g.refuseNextSaves = 1; break;
                    default: g.refuseSaves = chance(0.2); break;
                }
                log << "gallery: pick " << g.pickSupported << " add " << g.addSupported << " refuse next "
                    << g.refuseNextSaves << " refuse all " << g.refuseSaves;
                break;
            }
            case Action::Draw: {
                // Kept in a flag because act() returns nothing; check() turns it into a failure
                // right after this event.
                drawFailed_ = h_->renderStage(0.25) == nullptr;
                log << "draw";
                break;
            }
            case Action::Count: break;
        }
        lastAction_ = a;
        // The label is read after the event, so a tap that switches at once is listed under the
        // screen it led to, not the one it was made on.
        trail_.push_back(h_->label() + ": " + log.str());
        if (trail_.size() > 25) trail_.pop_front();
    }

    // Returns false so that a check can record its reason and end in one statement.
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }

    // After a switch: the screen starts afresh, with as many nodes as on its first visit.
    bool onEntered() {
        ++visits_;
        std::string label = h_->label();
        size_t nodes = countNodes(h_->stage().root());
        if (h_->state() == app::AppRoot::kMainMenu) {
            if (nodes != menuNodes_)
                return fail("the main menu has " + std::to_string(nodes) + " nodes on the stage, not " +
                            std::to_string(menuNodes_) + " as at start: nodes leak across visits");
            return true;
        }
        // emplace() leaves an existing entry alone and returns it, so the first visit sets the
        // count and later visits are compared with it. If the first entry had 210 nodes and a
        // later one has 211, the run fails.
        auto first = screenNodes_.emplace(label, nodes).first->second;
        if (nodes != first)
            return fail("\"" + label + "\" was entered with " + std::to_string(nodes) + " nodes on the stage, " +
                        std::to_string(first) + " on its first visit");
        // A photo found at this point would have been carried over from an earlier visit.
        if (size_t photos = countKind(h_->root().node(), Node::Kind::Bitmap))
            return fail("\"" + label + "\" shows " + std::to_string(photos) + " photo(s) as it is entered");
        // As long as the pick count still equals this value, check() accepts no photo on the
        // screen.
        picksAtEntry_ = h_->gallery().picksOpened();
        return true;
    }

    // The order matters: an exit is handled first, then the rules for switches and keys, then the
    // checks that need a screen's row. The first broken rule ends the call, so its message is the
    // one reported.
    bool check() {
        FakeSystem& sys = h_->system();
        // After an exit the harness is replaced, and this branch returns before the checks below
        // could compare the new app with the old one's snapshot.
        if (sys.exitCode) {
            if (*sys.exitCode != 0) return fail("the app exited with code " + std::to_string(*sys.exitCode));
            if (!exitAllowed_) return fail("the app exited, but not by a tap on btnExit on the main menu");
            ++restarts_;
            start();
            if (!started()) return fail("the app did not start again: " + h_->error());
            return true;
        }
        if (drawFailed_) return fail("the stage could not be drawn");
        const int state = h_->state();
        const std::string label = h_->label();
        if (state != app::AppRoot::kMainMenu && !screenByLabel(label))
            return fail("in state " + std::to_string(state) + " (\"" + label + "\"), which is no screen of the app");

        // Entries are counted instead of comparing states, so leaving a screen and coming back
        // within one event shows up as 2 although the state is unchanged.
        const int switches = h_->root().stateEntries() - before_.entries;
        if (switches > 1) return fail("one event made " + std::to_string(switches) + " switches");
        if (lastAction_ == Action::BackKey) {
            if (state != app::AppRoot::kMainMenu) return fail("the back key left the app on \"" + label + "\"");
            // An empty value counts as not suppressed.
            if (!keySuppressed_.value_or(false)) return fail("the back key's default action (leaving the app) ran");
        }
        if ((lastAction_ == Action::MenuKey || lastAction_ == Action::SearchKey || lastAction_ == Action::OtherKey)) {
            if (switches || state != before_.state) return fail("a key other than back switched the screen");
            if (keySuppressed_.value_or(false)) return fail("a key other than back had its default action suppressed");
        }
        // Runs before the checks below because it sets picksAtEntry_, which they read.
        if (switches && !onEntered()) return false;
        if (state == app::AppRoot::kMainMenu) return true;

        // Cannot be null here: the menu has returned above, and a label without a row has already
        // failed.
        const ScreenRow& row = *screenByLabel(label);
        Node& view = h_->root().node();
        if (h_->gallery().picksOpened() == picksAtEntry_)
            if (size_t photos = countKind(view, Node::Kind::Bitmap))
                return fail(std::to_string(photos) + " photo(s) shown on \"" + label + "\" with no pick in this visit");

        // Null on screens for which currentFlow() knows no flow, so each use below tests it first.
        app::GalleryFlow* flow = currentFlow(*h_);
        if (flow && flow->photoNode().numChildren() > 1)
            return fail("the photo node holds " + std::to_string(flow->photoNode().numChildren()) + " children");

        const int adds = h_->gallery().addsRequested();
        // Comes before the new requests are added, so that clearing drops the old screen's saves
        // and not those counted in this event.
        if (switches) savesAwaited_.clear();  // a screen left drops its saves
        if (adds != before_.adds) {
            lastAddFrame_ = h_->frames();
            saves_ += adds - before_.adds;
            // A save is the image the screen showed at the tap, whatever is picked before it is
            // made: the row's size, or the size of the photo shown then.
            int w = row.saveWidth, hgt = row.saveHeight;
            // A row of 0 by 0 takes the size from the photo as it stands upright, so a picture
            // stored sideways is expected with its sides exchanged. Rows with a fixed size, such
            // as 1024 by 768, skip this.
            if (w == 0 && flow && flow->photoBitmap() && flow->photoBitmap()->pixels()) {
                w = flow->photoBitmap()->pixels()->uprightWidth();
                hgt = flow->photoBitmap()->pixels()->uprightHeight();
            }
            for (int i = before_.adds; i < adds; ++i) savesAwaited_.emplace_back(w, hgt);
        }
        for (const PixelBufferPtr& image : h_->gallery().saved()) {
            // Refused saves make no image: the first awaited size that fits is this one's.
            auto fits = std::find_if(savesAwaited_.begin(), savesAwaited_.end(), [&](const std::pair<int, int>& s) {
                // A missing image fits no entry and is reported as such below.
                return image && image->width() == s.first && image->height() == s.second;
            });
            if (fits == savesAwaited_.end()) {
                std::string awaited;
                for (auto [w, hgt] : savesAwaited_) awaited += " " + std::to_string(w) + "x" + std::to_string(hgt);
                return fail("a saved image is " + (image ? std::to_string(image->width()) + "x" +
                                                              std::to_string(image->height())
                                                        : std::string("missing")) +
                            ", not one of the saves asked for (" + (awaited.empty() ? " none" : awaited) + " )");
            }
            // Drops the match and everything asked for before it, on the rule that answers come in
            // the order of the requests. With 300x200 and 640x480 awaited, a saved 640x480 empties
            // the list: the 300x200 is taken as refused.
            savesAwaited_.erase(savesAwaited_.begin(), fits + 1);
        }
        // Each image must be matched once. Left in place, it would be looked for again after the
        // next event, when its entry is gone.
        h_->gallery().clearSaved();

        // Allows two frames after the last request: a save asked for at frame 100 may show the
        // indicator up to frame 102, and at 103 the run fails.
        if (Node* indicator = h_->find(row.indicator); indicator && shown(*indicator)) {
            // An add is answered at the next frame; the indicator goes with its answer.
            if (h_->frames() - lastAddFrame_ > 2)
                return fail(std::string("the saving indicator ") + row.indicator + " is still up " +
                            std::to_string(h_->frames() - lastAddFrame_) + " frames after the last save");
        }
        // The cast gives null both for a missing node and for one that is no text field, and the
        // text check is then skipped.
        if (auto* status = dynamic_cast<TextField*>(h_->find(row.status))) {
            const std::string& text = status->text();
            if (std::find(row.texts.begin(), row.texts.end(), text) == row.texts.end())
                return fail(std::string(row.status) + " says \"" + text + "\", which is none of the screen's texts");
        }
        if (label == "frames" && !checkCollage()) return false;
        PixelBufferPtr shownPhoto = flow && flow->photoBitmap() ? flow->photoBitmap()->pixels() : nullptr;
        if (shownPhoto && shownPhoto != flow->photo())
            return fail("the photo node shows another buffer than the one decoded last");
        // Counts a photo when the shown buffer differs from the one seen after the previous event,
        // so a photo that stays up for many events counts once.
        if (shownPhoto && shownPhoto != lastPhoto_) ++loads_;
        lastPhoto_ = shownPhoto;
        if (app::LookScreen* looks = currentLookScreen(*h_)) return checkLooks(*looks);
        return true;
    }

    // The magazine and artistic screens: at most one colour and one pencil overlay, both
    // layers and all 42 thumbnail holders on the last decoded photo at one scale, and the
    // chosen preset agreeing with the clip's state.
    bool checkLooks(app::LookScreen& looks) {
        Node& stage = looks.precontenedor();
        int colours = 0, pencils = 0;
        for (const auto& k : stage.children()) {
            // Pencil overlays are told apart by the start of their names; a colour overlay is any
            // other picture among these children, so renaming nodes changes what is counted.
            bool pencil = k->name().starts_with("pencil"), colour = k->kind() == Node::Kind::Picture && !pencil;
            colours += colour && k->visible();
            pencils += pencil && k->visible();
        }
        if (colours > 1) return fail(std::to_string(colours) + " colour overlays shown at once");
        if (pencils > 1) return fail(std::to_string(pencils) + " pencil overlays shown at once");
        const int state = looks.centrado().currentState();
        // State 1 is the clip before a choice, so neither overlays nor the pro button may be
        // visible in it.
        if ((colours || pencils || h_->find("update_pro")->visible()) && state == 1)
            return fail("an overlay or the pro button shows before any look was chosen");
        // A Posi of 0 is exempt; any other value must equal the clip's state, on screens whose
        // values include pencils.
        if (looks.values().pencils && looks.Posi != 0 && looks.Posi != state)
            return fail("Posi is " + std::to_string(looks.Posi) + " with the clip in state " + std::to_string(state));
        const PixelBufferPtr& photo = looks.flow().photo();
        // Before the first decoded photo there is nothing for the layers and thumbnails to be
        // compared with.
        if (!photo) return true;
        auto* top = dynamic_cast<BitmapNode*>(looks.topLayer().childAt(0));
        auto* bottom = dynamic_cast<BitmapNode*>(looks.bottomLayer().childAt(0));
        if (!top || !bottom || top->pixels() != photo || bottom->pixels() != photo)
            return fail("a layer of the clip does not show the photo decoded last");
        // An exact comparison on purpose of the rule: even a rounding difference between the two
        // layers fails.
        if (looks.topLayer().scaleX() != looks.bottomLayer().scaleX())
            return fail("the clip's two layers have different scales");
        for (int k = 1; k <= app::LookScreen::kThumbnails; ++k)
            for (const char* holder : {"contenedor_mini_base", "contenedor_mini_over"}) {
                // Thumbnails are numbered from 1, giving paths such as
                // miniWA7/contenedor_mini_over.
                Node* n = h_->find("miniWA" + std::to_string(k) + "/" + holder);
                auto* b = n ? dynamic_cast<BitmapNode*>(n->childAt(0)) : nullptr;
                if (!b || b->pixels() != photo)
                    return fail("miniWA" + std::to_string(k) + "/" + holder + " does not show the photo");
            }
        return true;
    }

    // The frames screen: one mode at a time, and every slot of the shown layout either empty
    // with its search button or holding one photo without it, its zoom within 0.5 to 5.
    bool checkCollage() {
        auto* frames = h_->find("frames")->controllerAs<app::framePretop>();
        if (!frames) return fail("the frames screen has no controller");
        // The save button and b_retorno4 belong to editing, faja2 and b_retorno3 to choosing a
        // template. All four are tested against this flag, so a half-finished change of mode fails
        // too.
        const bool editing = frames->editing();
        if (shown(*h_->find("btnSave3")) != editing || shown(*h_->find("b_retorno4")) != editing ||
            shown(*h_->find("templates/faja2")) == editing || shown(*h_->find("b_retorno3")) == editing)
            return fail("the frames screen shows controls of both modes");
        app::framesPrincipal& board = frames->board();
        const int k = board.currentLayout();
        if (k < 1 || k > app::framesPrincipal::kLayouts) return fail("the board is in state " + std::to_string(k));
        // Layouts count from 1 and the table from 0. A run with first 5 and count 3 covers a5, a6
        // and a7, so its selection may be 5, 6 or 7, or 0 for none.
        const app::LayoutRun run = board.layouts()[size_t(k - 1)];
        const int sel = board.selframe(k);
        if (sel != 0 && (sel < run.first || sel >= run.first + run.count))
            return fail("layout " + std::to_string(k) + " selects a" + std::to_string(sel) + ", not one of its slots");
        for (int n = run.first; n < run.first + run.count; ++n) {
            app::CollageSlot* slot = board.slot(n);
            if (!slot) return fail("layout " + std::to_string(k) + " lacks a" + std::to_string(n));
            const size_t photos = slot->CONTENEDORL3().numChildren();
            if (photos > 1) return fail("a" + std::to_string(n) + " holds " + std::to_string(photos) + " photos");
            if (photos == 1 && slot->btnSearch3().visible())
                return fail("a" + std::to_string(n) + " holds a photo and shows its search button");
            if (photos == 0 && !slot->btnSearch3().visible())
                return fail("a" + std::to_string(n) + " is empty without its search button");
            // Checked for empty slots as well. The two scales must be exactly equal, and 0.5 and 5
            // themselves are accepted.
            const Node& c = slot->CENTRADO();
            if (c.scaleX() != c.scaleY() || c.scaleX() < 0.5 || c.scaleX() > 5)
                return fail("a" + std::to_string(n) + "'s CENTRADO is scaled " + std::to_string(c.scaleX()) + " by " +
                            std::to_string(c.scaleY()));
        }
        return true;
    }

    std::mt19937_64 rng_;
    std::discrete_distribution<int> pick_;
    std::unique_ptr<Harness> h_;
    Before before_;
    Action lastAction_ = Action::Tick;
    bool exitAllowed_ = false, gesturing_ = false, drawFailed_ = false;
    // Empty unless the present event was a key.
    std::optional<bool> keySuppressed_;
    // The -1 matches no count of opened pickers, so the first picker can be answered.
    int answeredPick_ = -1, picksAtEntry_ = 0, lastAddFrame_ = -1000, restarts_ = 0, droppedBefore_ = 0;
    size_t menuNodes_ = 0;
    std::map<std::string, size_t> screenNodes_;
    long visits_ = 0, loads_ = 0, saves_ = 0;
    std::deque<std::pair<int, int>> savesAwaited_;  // sizes of the saves asked for and not yet made
    PixelBufferPtr lastPhoto_;
    std::deque<std::string> trail_;
    std::string why_;
};

TEST(Monkey, RandomInputKeepsEveryInvariant) {
    // Without the variable each run gets a new seed. A hexadecimal value works as well, since
    // envNumber() lets the prefix choose the base: 0x10 is 16.
    const unsigned long long seed = (unsigned long long)envNumber("TINTA_MONKEY_SEED", (long long)std::random_device{}());
    const long events = long(envNumber("TINTA_MONKEY_EVENTS", 100'000));
    std::printf("monkey: seed %llu, %ld events (TINTA_MONKEY_SEED=%llu TINTA_MONKEY_EVENTS=%ld replays it)\n", seed,
                events, seed, events);
    // Pushed out now, because a crash would lose buffered output and with it the seed.
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    gSeed = seed;
    installCrashReport();

    Monkey monkey(seed);
    // Ends the test here when the app could not start, as step() would use a harness that is not
    // ready.
    ASSERT_TRUE(monkey.started());
    for (long i = 0; i < events; ++i) {
        // Stored before the step, so that a crash inside it is reported with this index.
        gEvent = i;
        if (!monkey.step()) {
            FAIL() << "seed " << seed << ", event " << i << ": " << monkey.why() << "\nthe last events, oldest first:\n"
                   << monkey.trail();
        }
    }
    // From here on a crash, for instance while the harness is torn down, is no longer blamed on an
    // event.
    gEvent = -1;
    std::printf("monkey: %ld events, %ld screen entries, %ld photos placed, %ld saves, %ld answers dropped after their "
                "screen was left, %d restarts after exit\n",
                events, monkey.visits(), monkey.loads(), monkey.saves(), monkey.stale(), monkey.restarts());
}

}  // namespace
}  // namespace tinta::testing::quality
