// The table of the file readers the corpus feeds: each row names a reader, the file
// name it reads, valid seed files to mutate, hints for the mutations, and the
// function that runs the reader on a case's file. A reader that others add is one
// more row (and, when its format is new, one more seed builder).
#pragma once

#include <string>
#include <vector>

#include "Mutations.h"

// Where a case runs: a folder of its own holding the file.
struct ReadContext {
    std::wstring folder;  // with no trailing backslash
    std::wstring file;    // the case's file, inside folder
};

// What a reader run found beyond crashes and hangs, which the harness sees itself.
struct ReadOutcome {
    std::string changedOrLost;  // a file changed or lost that should not have been
    // Names (relative to the folder, any case) the reader may leave besides the file.
    std::vector<std::wstring> mayLeave;
};

struct FileReaderRow {
    const char* name;
    const wchar_t* fileName;
    std::vector<Bytes> (*seeds)();
    MutationHints hints;
    void (*read)(const ReadContext& context, ReadOutcome* outcome);
    // The reader may rewrite its own file (it checks what it must itself).
    bool rewritesItsFile;
    // Hostile cases of the format that mutations alone rarely make (null: none); each
    // case draws one of them or a mutation.
    Bytes (*hostile)(CCaseRandom& random);
};

const std::vector<FileReaderRow>& FileReaderRows();
const FileReaderRow* FindFileReaderRow(const std::string& name);
