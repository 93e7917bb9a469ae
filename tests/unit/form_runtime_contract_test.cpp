// The runtimes' shared contract, against the in-memory runtime.
#include "tests/contract/form_runtime_contract.h"

#include "tests/support/fake_form_runtime.h"

namespace moyuan::contract {
namespace {

class InMemoryHarness {
public:
    void load(const FormDefinition& form, ControlId window) {
        runtime_.startRuntime(form);
        runtime_.loadStartWindow(window);
    }
    FormRuntime& runtime() { return runtime_; }
    void click(ControlId button) { runtime_.click(button); }
    void leftPress(ControlId panel, int x, int y) {
        runtime_.mouse(panel, EventCode::LeftPress, x, y);
        runtime_.mouse(panel, EventCode::LeftRelease, x, y);
    }
    void answerBoxes(const std::vector<BoxAnswer>& answers) {
        for (const BoxAnswer& a : answers) runtime_.textAnswers.push_back({a.confirm, a.text});
    }
    std::optional<std::vector<std::uint8_t>> clipboardPicture() const {
        // The in-memory clipboard keeps the whole picture; its DIB is that without the file header.
        const auto& c = runtime_.clipboard;
        if (c.format != "picture" || c.bytes.size() < kBmpFileHeaderSize) return std::nullopt;
        return std::vector<std::uint8_t>(c.bytes.begin() + kBmpFileHeaderSize, c.bytes.end());
    }
    bool putTextOnClipboard() {
        const std::string text = "another program's copy";
        runtime_.clipboard = {"text", {text.begin(), text.end()}};
        return true;
    }
    std::optional<Text> clipboardText() const {
        const auto& c = runtime_.clipboard;
        if (c.format != "text") return std::nullopt;
        return Text(c.bytes.begin(), c.bytes.end());
    }
    std::optional<Text> shownNotice() const {
        if (runtime_.notices.empty()) return std::nullopt;
        return runtime_.notices.back().text;
    }

private:
    test::FakeFormRuntime runtime_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(InMemory, FormRuntimeContract, InMemoryHarness);

} // namespace
} // namespace moyuan::contract
