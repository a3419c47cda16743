// What a corpus run found, per row of a family (one reader, one program, one device
// family) and per family, and the table printed at the end.
#pragma once

#include <string>
#include <vector>

struct RowResult {
    std::string family;  // "files", "command lines", "HID reports", "messages"
    std::string row;     // the reader, program or device family
    long cases = 0;
    long crashes = 0;
    long hangs = 0;
    long changedOrLost = 0;  // files changed or lost that should not have been
    bool setupFailed = false;   // the row could not run (devices, programs): a failure too
    std::vector<std::string> findings;  // one line each: what failed, with the case to replay it

    bool Failed() const { return crashes || hangs || changedOrLost || setupFailed; }
    void Note(const std::string& finding);
    // Whether the run's deadline (a GetTickCount value, 0 for none) has passed; if so
    // the row stops before case nextCase and fails, so that a slow or stuck run still
    // prints its table within the test's time limit.
    bool OutOfTime(unsigned long deadline, long nextCase);
};

class CCorpusReport {
public:
    RowResult& Row(const std::string& family, const std::string& row);
    // Prints every row, the families' sums and the findings; false on any crash, hang
    // or loss.
    bool Print(unsigned long long seed) const;

private:
    std::vector<RowResult> m_rows;
};
