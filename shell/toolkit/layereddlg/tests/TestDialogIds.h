/*
 * Defines one numeric ID, 101, and declares no types or functions.
 */
#pragma once
#define IDD_LAYERED_TEST 101
