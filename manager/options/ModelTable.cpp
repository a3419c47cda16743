/*
 * Holds the fixed table of monitor models and maps a target to the row that governs it. Rows 0 to
 * 9 own one target each, while the last row owns targets 10 to 12.
 */
#include "options/ModelTable.h"

namespace {

const ManagerModel kModels[kModelRowCount] = {
    {L"PMRAlder", L"Palmora Alder", {L"pmqAlder"}, 1, 0, 1},
    {L"PMRBirch", L"Palmora Birch", {L"pmqBirch"}, 1, 1, 1},
    {L"PMRCedar", L"Palmora Cedar", {L"pmoCedar"}, 1, 2, 1},
    {L"PMRDogwood", L"Palmora Dogwood", {L"pmoDogwood"}, 1, 3, 1},
    {L"PMRElm", L"Palmora Elm", {L"pmqElm"}, 1, 4, 1},
    {L"PMRFir", L"Palmora Fir", {L"pmqFir"}, 1, 5, 1},
    {L"PMRGinkgo", L"Palmora Ginkgo", {L"pmqGinkgoS"}, 1, 6, 1},
    {L"PMRHazel", L"Palmora Hazel", {L"pmqHazel"}, 1, 7, 1},
    {L"PMRIvyS", L"Palmora Ivy", {L"pmqIvy"}, 1, 8, 1},
    {L"PMRIvyW", L"Palmora IvyW", {L"pmqIvyW"}, 1, 9, 1},
    {L"PMRBIZ", L"PalmoraI License", {L"PMRAXBIZ_", L"PMRGXBIZ_", L"PMRHXBIZ_"}, 3, 10, 3},
};

}  // namespace

const ManagerModel* GetManagerModel(int row) { return (row >= 0 && row < kModelRowCount) ? &kModels[row] : nullptr; }

// Relies on target and row being equal below 10; targets 10, 11 and 12 all give row 10.
int ModelRowOfTarget(int target) {
    if (target < 0 || target >= kTargetCount) return -1;
    return target < kBusinessModelRow ? target : kBusinessModelRow;
}
