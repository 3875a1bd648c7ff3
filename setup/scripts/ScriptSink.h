#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "setup/platform/FdStreams.h"
#include "setup/platform/StagedFile.h"

namespace schemagen {

// Where the setup script goes. The writer's own lines come through lines();
// what it copies from the input scripts comes through Copy(), in pieces of
// any size that together are whole lines with CR LF ends. A sink that keeps
// only an outline of the script can so tell the writer's lines, which open
// its sections, from the copied data, which may be of any size.
class ScriptSink {
public:
    virtual ~ScriptSink() = default;

    // Takes the script that is to go to `path`. False, with error() set,
    // when it cannot go there.
    virtual bool Open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual std::ostream& lines() = 0;
    virtual void Copy(std::string_view text) = 0;
    // Set once a write failed.
    virtual bool failed() const = 0;
    virtual FileError error() const = 0;
    // The script is complete. False, with error() set, when it cannot be put in place.
    virtual bool Commit() = 0;
};

// The script as a run writes it: staged owner-only beside its final name,
// since it holds the access password and a loader run must never find a cut
// or mixed one under that name, and renamed into place when complete.
class StagedScriptSink final : public ScriptSink {
public:
    bool Open(const std::string& path) override { return file_.Create(path, StagedFileMode::OwnerOnly); }
    bool isOpen() const override { return file_.isOpen(); }
    std::ostream& lines() override { return out_; }
    void Copy(std::string_view text) override {
        file_.buffer().sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    bool failed() const override { return file_.failed(); }
    FileError error() const override { return file_.error(); }
    bool Commit() override { return file_.Commit(); }

private:
    StagedFile file_;
    std::ostream out_{&file_.buffer()};
};

}  // namespace schemagen
