#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "setup/response/ResponseDriver.h"
#include "setup/response/SaveAnswers.h"
#include "setup/state/SetupState.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen::testing {

// The main window over a CD with applications of both kinds and languages:
// HR (the base product of PY), PY, GL (no base product), and the stand-alone
// FK and AU, each with its input scripts; and the clicks of a session.
class SaveAnswersFixture : public MainWindowFixture {
public:
    explicit SaveAnswersFixture(UiHost* otherHost = nullptr) : MainWindowFixture(otherHost) {
        // The window program offers File, Save Answers... on every window it builds.
        plugIn = [this](frmDbPrompt& window) { OfferSaveAnswers(window, state); };
        cd.Write(
            "cd/setup/dbcodes.inf",
            "[dbcodes]\nHR=Human Resources,HR\nPY=Payroll,HR\nGL=General Ledger\nFK=Framekit\nAU=Audit\n");
        for (const char* code : {"HR", "PY", "GL", "FK", "AU"}) {
            for (const char* language : {"ENG", "FRA"}) {
                for (const char* kind : {"D", "S"}) {
                    const std::string stem = std::string(code) + language + kind;
                    // The stand-alone applications come in Demo English only.
                    const bool standAlone = std::string(code) == "FK" || std::string(code) == "AU";
                    if (standAlone && stem != std::string(code) + "ENGD") continue;
                    cd.Write("cd/data/" + stem + "1.DB", "data");
                    cd.Write("cd/scripts/" + stem + ".LWS",
                             "set insert_data_once " + stem + ";\r\nload " + stem + ";\r\nimport *;\r\n");
                }
            }
        }
        std::filesystem::create_directories(cd.path() / "out");
    }

    std::string Out() const { return (cd.path() / "out").string(); }
    std::string Answers() const { return (cd.path() / "answers.rsp").string(); }

    // Starts the window on the platform and types the output folder (default: Out()).
    frmDbPrompt& Started(const std::string& dbType = "ORACLE", const std::optional<std::string>& outputDir = {}) {
        SetDbType(dbType);
        EXPECT_EQ(Start(), std::nullopt);
        Type(window->txtLWSOutputDir, outputDir ? *outputDir : Out());
        return *window;
    }
    // File, Save Answers..., the dialog answered with the path (nullopt: Cancel).
    void SaveAnswers(std::optional<std::string> path) {
        host.AnswerSaveFile(std::move(path));
        window->UserChooseMenu(window->mnuSaveAnswers);
    }

    // A run of the response-file mode over the same CD, in a state of its own,
    // with the password --password-stdin would have read.
    struct Replay {
        int status = -1;
        std::string out;
        std::string err;
        std::unique_ptr<SetupState> state = std::make_unique<SetupState>();
    };
    Replay ReplayResponseFile(const std::filesystem::path& responseFile, std::optional<std::string> password) {
        Replay replay;
        ResponseFileResult read = ReadResponseFile(responseFile);
        if (const auto* error = std::get_if<ResponseFileError>(&read)) {
            replay.status = kExitUnusableResponse;
            replay.err = error->message + "\n";
            return replay;
        }
        ResponseRun run;
        run.settings = std::get<ResponseSettings>(std::move(read));
        run.password = std::move(password);
        run.mergeLimit = std::chrono::seconds(60);
        std::ostringstream out;
        std::ostringstream err;
        replay.status = RunResponseFile(run, *replay.state, Services(), out, err);
        replay.out = out.str();
        replay.err = err.str();
        return replay;
    }
};

}  // namespace schemagen::testing
