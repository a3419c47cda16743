// CCustomIrManager: the custom IR codes of one second-generation receiver. It turns
// the receiver's raw capture reports into mark/space records, cuts them into frames,
// learns a code for a key from repeated presses, recognises learned codes (press,
// repeat, release) and keeps the codes in its store.
//
// Capture reports (first byte 'B'..'F') carry 61 run lengths in units of 20 us from
// byte 2. Reports come from the thread that reads packets, the release timer fires
// on the multimedia-timer thread and the owner's operations come from its client,
// so the capture, the phases and the store are kept under one lock.
#pragma once

#include <windows.h>

#include "IrCodeStore.h"
#include "IrDeviceImage.h"
#include "IrPulseClassifier.h"
#include "classlib/Sync.h"
#include "mmtimer/MmTimerObj.h"

class CCustomIrManager : public CMmTimerObj {
public:
    static const int kReleaseTimerId = 100;
    static const int kRunLengths = 61;

    enum Mode { kLearning = 0, kRuntime = 1 };

    // Results of Interpret.
    enum Result {
        kPressed = 0,        // a learned code was recognised
        kRepeated = 2,       // the recognised code repeats
        kReleased = 4,       // the recognised code ended
        kNoCode = 10,        // a burst that matches no learned code
        kNothing = 100,      // nothing to tell
        kLearnTryAgain = 102,
        kLearnCodeSeen = 103,
        kLearnFirstStep = 104,
        kLearnComplete = 105,
    };

    // The owner hears the release by time-out: callback(kReleased, owner).
    using OwnerCallback = void (*)(int code, void* owner);

    CCustomIrManager();
    ~CCustomIrManager() override;

    void SetOwner(OwnerCallback callback, void* owner);

    void SetRuntimeMode();
    void SetLearnMode();
    int GetMode() const;

    // Begins learning a code for the key from an empty capture.
    void StartCapture(int key);
    // One capture report (64 bytes): a Result; recognisedKey gets the key that
    // kPressed, kRepeated and kReleased are about.
    int Interpret(const BYTE* report, int* recognisedKey = nullptr);
    // Empties the capture, forgets the recognised code and stops the release timer.
    void Reset();
    // The release timer's expiry.
    void OnTimer(int id);

    // --- the store ---
    bool SaveToFile(const wchar_t* path) const;
    IrFileStatus LoadFromFile(const wchar_t* path);
    void Remove(int key);
    void RemoveAll();
    void GetRegistrations(int* slots) const;
    int PackDeviceImage(IrDeviceImage& image) const;
    IrCodeStore CopyStore() const;
    void ReplaceStore(const IrCodeStore& store);

    // --- the analysis steps, each under the lock ---
    // Adds 61 run lengths to the capture.
    void AddRunLengths(const BYTE* runLengths);
    // Classifies the records not classified yet: the number of frame ends found.
    int ClassifyNewRecords();
    IrRecordList CopyCapture() const;
    int LearningResult() const;
    int RecognitionPhase() const;

protected:
    void OnMmTimer(int id) override;
    // The release timer; a test replaces them to see the periods.
    virtual void StartReleaseTimer(UINT periodMs);
    virtual void KillReleaseTimer();

private:
    // The capture's state, and the steps that work on it with the lock held.
    void EmptyCapture();
    void ResetClassifier();
    void AddRun(uint32_t duration, uint32_t bytes);
    void EndBurst();
    int InterpretLearning(BYTE letter);
    int InterpretRuntime(BYTE letter, int* recognisedKey);
    int RecogniseBegin();
    int RecogniseEnd();
    void LearnFrames();
    void LearnSingle();
    int LearnSingleOutcome() const;
    bool StoreFrame(const IrFrame& frame, int list);
    void AppendFrameEndSpace();
    bool FindCode(int* key, bool* alternative) const;
    IrCodeEntry* RecognisedEntry();
    int Compare(const IrFrame& a, const IrFrame& b, IrCompareOptions options = IrCompareOptions()) const;
    UINT ReleasePeriodMs(const IrCodeEntry& entry) const;
    void LockedReset();
    // The release by time-out, lock held: what to call once the lock is left.
    struct Expiry {
        OwnerCallback callback = nullptr;
        void* owner = nullptr;
    };
    Expiry ExpireLocked();

    mutable CCriticalSection m_lock;
    int m_mode = kRuntime;
    int m_learnResult = 0;
    int m_learnKey = 0;
    int m_phase = 0;
    int m_recognisedKey = 0;
    bool m_alternative = false;
    IrRecordList m_capture;
    uint32_t m_nextLevel = 1;
    bool m_runContinues = false;
    size_t m_classifyFrom = 0;
    int m_frameEnds = 0;
    uint32_t m_unit = 0;
    IrPulseClassifier m_classifier;
    IrCodeStore m_store;
    OwnerCallback m_ownerCallback = nullptr;
    void* m_owner = nullptr;
};
