// Key sequences the random-key soak found that trapped a screen.
#include <gtest/gtest.h>

#include <string>

#include "microstrip/microstrip_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::microstrip;

// Esc at the centre frequency is taken as Enter; on a refused value that
// meant the error box and the same prompt again for ever.
TEST(ApertureCoupledSoakRegress, EscOnARefusedCentreFrequencyLeaves) {
    start_screen("2.54<Enter>.16<Enter>3<Enter>4<Enter>2.54<Enter>.16<Enter>1<Enter>.1<Enter>.4<Enter>.5<Enter>"
                 "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>"
                 "<Backspace><Backspace><Backspace><Backspace>-5<Snap><Esc>");
    run_aperture_coupled_patch();
    SUCCEED();  // it returned: feeding Esc would otherwise have ended the run after 10000 of them
}

// The probe-fed table asks its centre frequency the same way and was trapped likewise.
TEST(ProbeFedSoakRegress, EscOnARefusedCentreFrequencyLeaves) {
    int rectangular = 1;
    start_screen("3<Enter>4<Enter>2.2<Enter>.158<Enter><Enter>"
                 "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>"
                 "<Backspace>.1<Esc>");
    run_probe_fed_patch(rectangular);
    SUCCEED();  // it returned
}
