// A cassette tape lying in a level. Collecting it stores 1 under its tape key (the scene binds
// SAVEINT to its collecting hook, with the key as argument); every later start of the scene
// finds the key and removes the tape before it shows.
#pragma once

#include <string>

#include "engine/core/Component.h"

class Casset : public hf::Component {
    HF_COMPONENT(Casset)
public:
    static void Describe(hf::TypeBuilder<Casset>& t);

    std::string MusicName;  // the tape key; its slot in the tape menu uses the same one

    // Stores 1 under `key`. Hiding the tape now is up to the collecting hook.
    void SAVEINT(std::string key);

    void OnStart() override;

private:
    bool reportedKey_ = false;
};
