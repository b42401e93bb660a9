// The smallest JUCE program with a window: an empty DocumentWindow and
// nothing else. bench/idle-cpu.sh measures it beside the standalone program
// so that what JUCE and the X server cost a window at rest is not taken for
// ours.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class EmptyWindow : public juce::DocumentWindow
    {
    public:
        EmptyWindow()
            : juce::DocumentWindow ("Empty window", juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (false);
            centreWithSize (997, 190);
            setVisible (true);
        }

        void closeButtonPressed() override  { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    class EmptyWindowApp : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override     { return "Empty window"; }
        const juce::String getApplicationVersion() override  { return "1.0"; }
        void initialise (const juce::String&) override       { window = std::make_unique<EmptyWindow>(); }
        void shutdown() override                             { window = nullptr; }

    private:
        std::unique_ptr<EmptyWindow> window;
    };
}

START_JUCE_APPLICATION (EmptyWindowApp)
