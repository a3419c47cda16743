// What the motion records of a touch say about it: the touch summary (long press,
// moved, swipe direction, few events) and the motion track compressed into runs.
#pragma once

#include "MotionRecordList.h"
#include "classlib/Collections.h"

struct TouchSummary {
    int longPress = 0;       // 1 when the records span more than 1000 ms
    int moved = 0;           // 1 when the directional records moved on average
    int swipeDirection = 0;  // 0, or PMR_MOTION_UP/DOWN/LEFT/RIGHT
    int fewEvents = 0;       // 1 when fewer than 3 records are held
};

TouchSummary SummarizeTouch(const CMotionRecordList& records);

// Appends the runs of equal state, oldest first, as (direction, distance, count).
// Distances of Up and Left runs are positive for motion in those directions; a
// touch's start record, when further runs follow, gives (PMR_MOTION_TOUCH, 0, 0).
void AppendMotionTrack(const CMotionRecordList& records, CDWordArray& directions,
                       CDWordArray& distances, CDWordArray& counts);
