/*
 * Wraps Qt Test's QVERIFY2 for results that carry either a value or an error text. Each macro
 * evaluates its expression once and keeps it in a local reference, so a temporary lives until the
 * checks are done. A failed check normally returns from the calling function, which therefore has
 * to return void.
 */
#pragma once

#include "scene/Result.h"

#include <QTest>

// Checks on a zem::Result that print its failure's text: that it holds its value, and that it failed
// with a text containing part.
#define QVERIFY_OK(expr)                                                                                               \
    do {                                                                                                               \
        const auto& result_ = (expr);                                                                                  \
        QVERIFY2(result_.ok(), qPrintable(result_.text()));                                                            \
    } while (false)

// Success is ruled out first, so the text searched is that of a real failure. An empty part would
// match every text.
#define QVERIFY_FAILS(expr, part)                                                                                      \
    do {                                                                                                               \
        const auto& result_ = (expr);                                                                                  \
        QVERIFY2(!result_.ok(), "it did not fail");                                                                    \
        QVERIFY2(result_.text().contains(part), qPrintable(result_.text()));                                           \
    } while (false)
