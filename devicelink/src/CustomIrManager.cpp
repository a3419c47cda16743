/*
 * Turns run-length reports into mark/space records and, depending on the mode, learns a key's code
 * from them or follows a held key through press, repeat and release. Interpret is the way in:
 * AddRunLengths appends records, ClassifyNewRecords marks those that end a frame, and the report's
 * first byte picks the learning or recognition step. These steps compare frames of m_capture with
 * the lists in m_store and move m_learnResult or m_phase on. The capture grows over several
 * reports until a finished step empties it. When no further burst comes, the release timer ends
 * the recognised code and tells the owner.
 */
#include "CustomIrManager.h"

#include <algorithm>

namespace {

const BYTE kLongRun = 255;
const BYTE kBurstEnd = 0;
const int kRunLengthOffset = 2;
// The record that closes a burst ending on a mark.
const uint32_t kClosingSpaceUnits = 10;
// Learning needs this many frames of a held key to tell how it repeats.
const int kFramesToCompare = 5;
// The release waits three frame gaps, the gap counted as at least 35 ms.
const UINT kShortestGapMs = 35;
const UINT kGapsBeforeRelease = 3;

// A sum beyond 32 bits stays at UINT32_MAX; wrapping would turn a very long space into a short
// one.
uint32_t AddSaturated(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// The product is formed in 64 bits and capped, so a saturated duration stays the longest one. At
// 20 us a unit, 450 units give 9,000 us.
uint32_t Microseconds(uint32_t units) {
    const uint64_t us = static_cast<uint64_t>(units) * kIrUnitMicroseconds;
    return us > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(us);
}

// Records alternate starting with a mark, so an odd count means the capture stopped on a mark and
// its closing space is absent. The smallest count that passes is 5.
bool IsOddWithAtLeastFour(size_t count) { return count >= 4 && count % 2 == 1; }

}  // namespace

// The reset reads the tolerance in m_store, so it is called in the body, when the members are
// built.
CCustomIrManager::CCustomIrManager() { ResetClassifier(); }

// The release timer calls back into this object: it stops before the members go.
CCustomIrManager::~CCustomIrManager() { KillAllMmTimers(); }

void CCustomIrManager::SetOwner(OwnerCallback callback, void* owner) {
    CSingleLock lock(&m_lock, TRUE);
    m_ownerCallback = callback;
    m_owner = owner;
}

void CCustomIrManager::SetRuntimeMode() {
    CSingleLock lock(&m_lock, TRUE);
    m_mode = kRuntime;
}

void CCustomIrManager::SetLearnMode() {
    CSingleLock lock(&m_lock, TRUE);
    m_mode = kLearning;
}

int CCustomIrManager::GetMode() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_mode;
}

// --- the capture ---

void CCustomIrManager::EmptyCapture() {
    m_capture.clear();
    m_nextLevel = 1;
    m_runContinues = false;
    m_classifyFrom = 0;
    m_frameEnds = 0;
}

void CCustomIrManager::ResetClassifier() { m_classifier.Reset(m_store.Tolerance().percentage); }

void CCustomIrManager::StartCapture(int key) {
    CSingleLock lock(&m_lock, TRUE);
    EmptyCapture();
    m_learnKey = key;
    m_learnResult = 0;
    m_unit = 0;
    ResetClassifier();
}

void CCustomIrManager::AddRun(uint32_t duration, uint32_t bytes) {
    // A run cut off by the end of a report is completed in the record it began. If one report ends
    // with 255, 255 and the next begins with 90, the record holds 600 units and 3 bytes, and the
    // level does not flip.
    if (m_runContinues && !m_capture.empty()) {
        IrPulseRecord& last = m_capture.back();
        last.duration = AddSaturated(last.duration, duration);
        last.byteCount = AddSaturated(last.byteCount, bytes);
        last.continues = 0;
        m_runContinues = false;
        return;
    }
    m_runContinues = false;
    m_capture.push_back(IrPulseRecord{duration, bytes, 0, m_nextLevel, 0, 0});
    m_nextLevel ^= 1;
}

// A run that was to continue ends with the burst, so its record can be classified.
void CCustomIrManager::EndBurst() {
    m_runContinues = false;
    if (!m_capture.empty()) m_capture.back().continues = 0;
    if (m_mode != kRuntime || m_capture.empty()) return;
    // A next level of 0 means that the last record was a mark: a short space is added to close the
    // frame, and the next burst starts with a mark again. Otherwise the space already there closes
    // it.
    if (m_nextLevel == 0) {
        m_nextLevel = 1;
        m_capture.push_back(IrPulseRecord{kClosingSpaceUnits, 1, 1, 1, 0, 0});
    } else {
        m_capture.back().frameEnd = 1;
    }
}

void CCustomIrManager::AddRunLengths(const BYTE* runs) {
    CSingleLock lock(&m_lock, TRUE);
    for (int i = 0; i < kRunLengths;) {
        const BYTE b = runs[i];
        if (b == kBurstEnd) {
            EndBurst();
            if (m_mode == kRuntime) return;  // the rest of the report is not part of the burst
            ++i;
            continue;
        }
        if (b != kLongRun) {
            AddRun(b, 1);
            ++i;
            continue;
        }
        // A long run: the 255s and the first byte below 255 that ends them.
        uint32_t duration = 0, bytes = 0;
        while (i < kRunLengths && runs[i] == kLongRun) duration += kLongRun, ++bytes, ++i;
        const bool goesOn = i >= kRunLengths;
        // The ending byte belongs to the run even when it is 0: 255, 0 is a run of exactly 255
        // units and no burst end. 255, 255, 40 gives 550 units in 3 bytes.
        if (!goesOn) duration += runs[i], ++bytes, ++i;
        AddRun(duration, bytes);
        if (goesOn) {
            // The duration is not final yet. The flag keeps ClassifyNewRecords away from the
            // record until a later report or the burst's end completes it.
            m_capture.back().continues = 1;
            m_runContinues = true;
        }
    }
}

// Goes on from m_classifyFrom, so the classifier gets each record once and in order. A record that
// still continues can only be the last; it is left for the next call.
int CCustomIrManager::ClassifyNewRecords() {
    CSingleLock lock(&m_lock, TRUE);
    int ends = 0;
    size_t i = m_classifyFrom;
    for (; i < m_capture.size() && !m_capture[i].continues; ++i) {
        IrPulseRecord& record = m_capture[i];
        const int result = m_classifier.Feed(Microseconds(record.duration), record.level);
        if (result != IrPulseClassifier::kFrameEnd && result != IrPulseClassifier::kRepeatGap) continue;
        ++ends;
        record.frameEnd = 1;
        // The gap that ended a frame is kept and handed to the classifier for the frames after it.
        // A repeat gap also counts as a frame end but leaves m_unit as it was.
        if (result == IrPulseClassifier::kFrameEnd) m_unit = record.duration;
        if (result == IrPulseClassifier::kRepeatGap) record.repeatGap = 1;
        m_classifier.Reset(Microseconds(m_unit), m_store.Tolerance().percentage);
    }
    m_classifyFrom = i;
    return ends;
}

IrRecordList CCustomIrManager::CopyCapture() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_capture;
}

int CCustomIrManager::LearningResult() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_learnResult;
}

int CCustomIrManager::RecognitionPhase() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_phase;
}

// The caller holds the lock, because the tolerance belongs to the store, which ReplaceStore can
// exchange.
int CCustomIrManager::Compare(const IrFrame& a, const IrFrame& b, IrCompareOptions options) const {
    return CompareFrames(a, b, m_store.Tolerance(), options);
}

// --- reports ---

int CCustomIrManager::Interpret(const BYTE* report, int* recognisedKey) {
    if (recognisedKey) *recognisedKey = 0;
    if (!report) return kNothing;
    CSingleLock lock(&m_lock, TRUE);
    // AddRunLengths and ClassifyNewRecords take the lock again; a Windows critical section lets
    // the thread that owns it do so.
    AddRunLengths(report + kRunLengthOffset);
    m_frameEnds += ClassifyNewRecords();
    return m_mode == kLearning ? InterpretLearning(report[0]) : InterpretRuntime(report[0], recognisedKey);
}

// --- learning ---

int CCustomIrManager::InterpretLearning(BYTE letter) {
    // m_learnResult carries the progress from report to report: 0 nothing stored, 1 main frame
    // stored, 2 first press done, 3 code complete, 4 failed. 'B' runs only the comparison of
    // held-key frames, 'C' only LearnSingle, and 'D' runs both unless the first has failed.
    switch (letter) {
    case 'B':
        LearnFrames();
        return m_learnResult == 4 ? kLearnTryAgain : kLearnCodeSeen;
    case 'C':
        LearnSingle();
        return LearnSingleOutcome();
    case 'D':
        LearnFrames();
        if (m_learnResult == 4) return kLearnTryAgain;
        LearnSingle();
        return LearnSingleOutcome();
    default:
        return kNothing;
    }
}

// Once the result is 4, later 'B', 'C' and 'D' reports also give kLearnTryAgain, until
// StartCapture sets it back to 0.
int CCustomIrManager::LearnSingleOutcome() const {
    return m_learnResult == 2 ? kLearnFirstStep : m_learnResult == 3 ? kLearnComplete : kLearnTryAgain;
}

bool CCustomIrManager::StoreFrame(const IrFrame& frame, int list) {
    if (!frame.Exists() || frame.count > IrCodeStore::kMaxRecordsPerList) return false;
    IrCodeEntry* entry = m_store.FindOrCreate(m_learnKey);
    if (!entry) return false;
    if (list == kIrMainList) {
        // A new main frame starts the code afresh. Repeat, alternative or end frames left from the
        // key's earlier code would still be matched during recognition.
        for (IrRecordList& each : entry->lists) each.clear();
    }
    IrRecordList copy;
    for (size_t i = 0; i < frame.count; ++i) {
        const IrPulseRecord& r = frame.records[i];
        copy.push_back(IrPulseRecord{r.duration, r.byteCount, r.frameEnd, r.level, 0, 0});
        // The space that ends the main frame later sets the release period; frames stored in the
        // other lists do not change it.
        if (list == kIrMainList && r.frameEnd) entry->gap = Microseconds(r.duration);
    }
    entry->lists[list] = std::move(copy);
    return true;
}

// Held keys send a burst of frames: either the main frame again and again, or a
// main frame followed by a shorter repeat frame.
void CCustomIrManager::LearnFrames() {
    if (m_frameEnds >= kFramesToCompare + 1 && m_learnResult == 0) {
        int s[kFramesToCompare];
        for (int i = 0; i < kFramesToCompare; ++i)
            s[i] = Compare(FrameOf(m_capture, static_cast<size_t>(i)), FrameOf(m_capture, static_cast<size_t>(i) + 1));
        // Past the fifth comparison the answer is kIrFrameMissing, so looking ahead from i = 3 to
        // at(5) can never complete a pattern.
        auto at = [&](int i) { return i < kFramesToCompare ? s[i] : kIrFrameMissing; };
        for (int i = 0;;) {
            const int si = at(i);
            // A main frame followed by repeat frames: with frames M r r r, the first comparison
            // differs in length and the next two match, so frame 0 becomes the main frame and
            // frame 1 the repeat frame.
            if (si == kIrFrameLengthDiffers && at(i + 1) == kIrFrameMatches && at(i + 2) == kIrFrameMatches) {
                const bool stored = StoreFrame(FrameOf(m_capture, static_cast<size_t>(i)), kIrMainList) &&
                                    StoreFrame(FrameOf(m_capture, static_cast<size_t>(i) + 1), kIrRepeatList);
                if (stored) m_store.Find(m_learnKey)->type = kIrRepeatFrame;
                m_learnResult = stored ? 1 : 4;
                return;
            }
            if (si == kIrFrameLengthDiffers) {
                if (i < 3) {
                    ++i;
                    continue;
                }
                // Without a pattern the result stays 0, which leaves it to LearnSingle to store
                // frame 0 from the same capture.
                return;
            }
            // Two matches in a row mean three equal frames, so the main frame itself repeats. If
            // the comparisons read differs, matches, matches, frame 1 is stored and the odd first
            // frame is passed over.
            if (si == kIrFrameMatches && at(i + 1) == kIrFrameMatches) {
                const bool stored = StoreFrame(FrameOf(m_capture, static_cast<size_t>(i)), kIrMainList);
                if (stored) m_store.Find(m_learnKey)->type = kIrMainRepeats;
                m_learnResult = stored ? 1 : 4;
                return;
            }
            if (si == kIrFrameDiffers || si == kIrFrameMatches) {
                if (i <= 2) {
                    ++i;
                    continue;
                }
                return;
            }
            m_learnResult = 4;
            return;
        }
    }
    if (m_frameEnds >= 2 && m_learnResult == 2) {
        const IrCodeEntry* entry = m_store.Find(m_learnKey);
        if (!entry) {
            m_learnResult = 4;
            return;
        }
        const IrFrame captured = FrameOf(m_capture, 0);
        const int main = Compare(FrameOf(entry->lists[kIrMainList], 0), captured);
        if (main == kIrFrameMissing) {
            m_learnResult = 4;
            return;
        }
        if (main != kIrFrameMatches) {
            // A second press whose first frame is neither the main, the repeat nor the end frame
            // gives the code's alternative form, which FindCode accepts as well.
            const bool known = Compare(captured, FrameOf(entry->lists[kIrRepeatList], 0)) == kIrFrameMatches ||
                               Compare(captured, FrameOf(entry->lists[kIrEndList], 0)) == kIrFrameMatches;
            if (!known && !StoreFrame(captured, kIrAlternativeList)) {
                m_learnResult = 4;
                return;
            }
        }
        m_learnResult = 3;
    }
}

// A burst that ends on a mark gets the space that closes its frame.
void CCustomIrManager::AppendFrameEndSpace() {
    // The space is ten times the closing mark, capped at 32 bits. A mark of 28 units gives 280,
    // which takes the two run bytes 255 and 25: 280 / 255 + 1 = 2.
    const uint32_t duration = m_capture.empty() ? 0 : static_cast<uint32_t>(
                                                          std::min<uint64_t>(10ull * m_capture.back().duration, UINT32_MAX));
    m_capture.push_back(IrPulseRecord{duration, duration / 255 + 1, 1, m_nextLevel, 0, 0});
    m_nextLevel ^= 1;
}

void CCustomIrManager::LearnSingle() {
    bool storedNow = false;
    if (m_learnResult == 0) {
        if (m_frameEnds == 0) {
            if (IsOddWithAtLeastFour(m_capture.size())) {
                AppendFrameEndSpace();
                storedNow = StoreFrame(FrameOf(m_capture, 0), kIrMainList);
                if (storedNow) m_store.Find(m_learnKey)->type = kIrSingleFrame;
                m_learnResult = storedNow ? 2 : 4;
            } else {
                m_learnResult = 4;
            }
        } else {
            storedNow = StoreFrame(FrameOf(m_capture, 0), kIrMainList);
            m_learnResult = storedNow ? 1 : 4;
        }
    }
    if (m_learnResult == 1) {
        IrCodeEntry* entry = m_store.Find(m_learnKey);
        if (!entry) {
            m_learnResult = 4;
        } else if (m_frameEnds == 1) {
            entry->type = kIrSingleFrame;
            m_learnResult = 2;
        } else if (m_frameEnds > kFramesToCompare) {
            // The last frame of a held key may differ from the one before it. It is then kept as
            // the end frame, by which recognition can tell the release without waiting for the
            // timer.
            const size_t complete = CompleteFrameCount(m_capture);
            const IrFrame last = FrameOf(m_capture, complete - 1);
            const int c = Compare(FrameOf(m_capture, complete - 2), last);
            if (c == kIrFrameMissing) m_learnResult = 4;
            else if (c == kIrFrameMatches) m_learnResult = 2;
            else m_learnResult = StoreFrame(last, kIrEndList) ? 2 : 4;
        } else {
            // Two to five frame ends are more than a single frame but too few for LearnFrames to
            // compare.
            m_learnResult = 4;
        }
    }
    // storedNow keeps the press that has just stored the main frame from counting as the second
    // press too.
    if (m_learnResult == 2 && !storedNow && m_frameEnds == 0 && IsOddWithAtLeastFour(m_capture.size())) {
        AppendFrameEndSpace();
        const IrCodeEntry* entry = m_store.Find(m_learnKey);
        const IrFrame captured = FrameOf(m_capture, 0);
        bool stored = true;
        if (entry && Compare(FrameOf(entry->lists[kIrMainList], 0), captured) == kIrFrameDiffers)
            stored = StoreFrame(captured, kIrAlternativeList);
        m_learnResult = stored ? 3 : 4;
    }
    if (m_learnResult >= 2) {
        // The next press begins with an empty capture, so its first frame is frame 0 again, while
        // m_learnResult remembers how far learning has come.
        EmptyCapture();
        ResetClassifier();
    }
}

// --- recognition ---

bool CCustomIrManager::FindCode(int* key, bool* alternative) const {
    // Codes are tried in the order of the store and the first match wins, a code's main frame
    // before its alternative. Without a match neither output is written.
    const IrFrame captured = FrameOf(m_capture, 0);
    for (const IrCodeEntry& entry : m_store.Entries()) {
        if (Compare(FrameOf(entry.lists[kIrMainList], 0), captured) == kIrFrameMatches) {
            *key = entry.key;
            *alternative = false;
            return true;
        }
        if (Compare(FrameOf(entry.lists[kIrAlternativeList], 0), captured) == kIrFrameMatches) {
            *key = entry.key;
            *alternative = true;
            return true;
        }
    }
    return false;
}

// Null when the recognised code has been removed or the store replaced in the meantime, so callers
// check for it.
IrCodeEntry* CCustomIrManager::RecognisedEntry() { return m_store.Find(m_recognisedKey); }

UINT CCustomIrManager::ReleasePeriodMs(const IrCodeEntry& entry) const {
    // Rounds the gap from microseconds to the nearest millisecond. A gap of 40,000 us gives 3 * 40
    // = 120 ms; one of 10,000 us is raised to 35 ms and gives 105 ms.
    const UINT gapMs = static_cast<UINT>((static_cast<uint64_t>(entry.gap) + 500) / 1000);
    return kGapsBeforeRelease * std::max(gapMs, kShortestGapMs);
}

int CCustomIrManager::InterpretRuntime(BYTE letter, int* recognisedKey) {
    int result = kNothing;
    if (letter == 'B') result = RecogniseBegin();
    else if (letter == 'E' || letter == 'F') result = RecogniseEnd();
    if (recognisedKey && (result == kPressed || result == kRepeated || result == kReleased))
        *recognisedKey = m_recognisedKey;
    return result;
}

int CCustomIrManager::RecogniseBegin() {
    // m_phase is 0 while no code is recognised, 1 after the press, and 2 once the code has
    // repeated or its end frame was seen. Only LockedReset and ExpireLocked lead back to 0.
    if (m_phase == 0) {
        if (m_frameEnds == 0) return kNothing;
        int key = 0;
        if (!FindCode(&key, &m_alternative)) return kNoCode;
        m_recognisedKey = key;
        m_phase = 1;
        return kPressed;
    }
    if (m_phase != 1) return kNothing;
    const IrCodeEntry* entry = RecognisedEntry();
    if (!entry) return kNothing;
    const IrFrame captured = FrameOf(m_capture, 0);
    const bool repeatFrame = entry->type == kIrRepeatFrame;
    const IrRecordList& held = entry->lists[repeatFrame ? kIrRepeatList : kIrMainList];
    if (Compare(FrameOf(held, 0), captured, IrCompareOptions{repeatFrame, repeatFrame}) == kIrFrameMatches)
        return kRepeated;
    if (Compare(FrameOf(entry->lists[kIrEndList], 0), LastFrame(m_capture)) == kIrFrameMatches) {
        m_phase = 2;
        return kReleased;
    }
    return kNothing;
}

int CCustomIrManager::RecogniseEnd() {
    if (m_phase == 0) {
        int key = 0;
        if (!FindCode(&key, &m_alternative)) {
            EmptyCapture();
            ResetClassifier();
            m_alternative = false;
            return kNoCode;
        }
        m_recognisedKey = key;
        m_phase = 1;
    } else if (m_phase == 1) {
        const IrCodeEntry* entry = RecognisedEntry();
        if (!entry) {
            LockedReset();
            return kNothing;
        }
        const IrFrame captured = FrameOf(m_capture, 0);
        // Codes of other types than the two below have no frame to check, so a further burst
        // counts as their repeat.
        bool matched = true;
        if (entry->type == kIrMainRepeats) {
            const IrRecordList& held = entry->lists[m_alternative ? kIrAlternativeList : kIrMainList];
            matched = Compare(FrameOf(held, 0), captured) == kIrFrameMatches;
        } else if (entry->type == kIrRepeatFrame) {
            matched = Compare(FrameOf(entry->lists[kIrRepeatList], 0), captured, IrCompareOptions{true, true}) ==
                      kIrFrameMatches;
        }
        if (matched) {
            m_phase = 2;
        } else if (Compare(FrameOf(entry->lists[kIrEndList], 0), LastFrame(m_capture)) == kIrFrameMatches) {
            m_phase = 2;
            EmptyCapture();
            ResetClassifier();
            m_alternative = false;
            return kReleased;
        }
    }
    // In phase 2 a report arrives here without any comparison: each further 'E' or 'F' report
    // restarts the timer and tells a repeat.
    if (m_phase != 1 && m_phase != 2) return kNothing;
    const IrCodeEntry* entry = RecognisedEntry();
    if (!entry) {
        LockedReset();
        return kNothing;
    }
    // Restarting the timer under the lock is safe: a tick that waits meanwhile gives
    // way (OnMmTimer does not wait for the lock).
    StartReleaseTimer(ReleasePeriodMs(*entry));
    // Recognition looks at frame 0 of the capture, so this burst must go before the next one can
    // be seen.
    EmptyCapture();
    ResetClassifier();
    return m_phase == 1 ? kPressed : kRepeated;
}

// --- the release timer ---

void CCustomIrManager::StartReleaseTimer(UINT periodMs) { SetMmTimer(kReleaseTimerId, periodMs); }

void CCustomIrManager::KillReleaseTimer() { KillMmTimer(kReleaseTimerId); }

void CCustomIrManager::LockedReset() {
    EmptyCapture();
    m_phase = 0;
    m_recognisedKey = 0;
    KillReleaseTimer();
}

void CCustomIrManager::Reset() {
    CSingleLock lock(&m_lock, TRUE);
    LockedReset();
}

// A tick runs with the timer's own lock held. Waiting here for the capture's lock
// could deadlock with a report that restarts the timer, so a busy capture lets this
// tick pass; the periodic timer comes again one period later unless restarted.
void CCustomIrManager::OnMmTimer(int id) {
    if (id != kReleaseTimerId || !TryEnterCriticalSection(m_lock)) return;
    const Expiry expiry = ExpireLocked();
    LeaveCriticalSection(m_lock);
    // Called on a copy of the owner's pair after the lock is left, so the owner's code does not
    // run with the capture locked.
    if (expiry.callback) expiry.callback(kReleased, expiry.owner);
}

// Waits for the lock, unlike OnMmTimer, so it must not be called with the timer's own lock held.
void CCustomIrManager::OnTimer(int id) {
    if (id != kReleaseTimerId) return;
    Expiry expiry;
    {
        CSingleLock lock(&m_lock, TRUE);
        expiry = ExpireLocked();
    }
    if (expiry.callback) expiry.callback(kReleased, expiry.owner);
}

CCustomIrManager::Expiry CCustomIrManager::ExpireLocked() {
    // The timer is periodic: without this stop the release would be told again each period.
    KillReleaseTimer();
    EmptyCapture();
    m_phase = 0;
    m_recognisedKey = 0;
    return Expiry{m_ownerCallback, m_owner};
}

// --- the store ---

bool CCustomIrManager::SaveToFile(const wchar_t* path) const {
    // Only the copying holds the lock; the file is written after it is left, so a slow disk does
    // not hold up the reports.
    IrCodeStore copy = CopyStore();
    return copy.SaveToFile(path);
}

IrFileStatus CCustomIrManager::LoadFromFile(const wchar_t* path) {
    IrCodeStore loaded;
    const IrFileStatus status = loaded.LoadFromFile(path);
    ReplaceStore(loaded);
    return status;
}

void CCustomIrManager::Remove(int key) {
    CSingleLock lock(&m_lock, TRUE);
    m_store.Remove(key);
}

void CCustomIrManager::RemoveAll() {
    CSingleLock lock(&m_lock, TRUE);
    m_store.RemoveAll();
}

void CCustomIrManager::GetRegistrations(int* slots) const {
    CSingleLock lock(&m_lock, TRUE);
    m_store.GetRegistrations(slots);
}

int CCustomIrManager::PackDeviceImage(IrDeviceImage& image) const {
    CSingleLock lock(&m_lock, TRUE);
    // The :: is needed to reach the free function, which the member of the same name hides here.
    return ::PackDeviceImage(m_store.Entries(), m_store.Tolerance(), image);
}

IrCodeStore CCustomIrManager::CopyStore() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_store;
}

void CCustomIrManager::ReplaceStore(const IrCodeStore& store) {
    CSingleLock lock(&m_lock, TRUE);
    m_store = store;
}
