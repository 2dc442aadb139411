#pragma once

// An object that counts its destruction, for tests of who releases what.

#include "base/object.h"

#include <atomic>

class Counted : public Halvorn::FObject
{
public:
    explicit Counted(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    std::atomic<int>* destroyed;
};
