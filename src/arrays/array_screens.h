#pragma once
// Screen parts shared by the linear and planar array analyses: the amplitude,
// phase and element dialogs, the coefficient table, the settings-file fields,
// and the steps both analyses take in the same way.
#include <string>
#include <vector>

#include "arrays/array_pattern.h"

struct amplitude_choice {
    int kind = 1;  // 1 Uniform, 2 Chebyshev, 3 Taylor, 4 Cosine on a Pedestal, 5 Read Data File
    float sidelobe_db = 20;
    float nbar = 2;
    float pedestal_db = -20;
    std::string file;
};

struct element_choice {
    int kind = element_isotropic;
    std::string polarization = "X";
    float length_cm = 15;
    float width_cm = 10;
    float height_cm = 0;
    float radius_cm = 5;
};

const std::vector<std::string>& amplitude_menu();
const std::vector<std::string>& phase_menu();
const std::vector<std::string>& element_menu();
const std::vector<std::string>& select_action_menu();
const std::vector<std::string>& select_entry_menu();

// Status: 2 Esc at the menu, 1 Esc at a prompt (open the dialog again), -1 completed.
void enter_amplitude_distribution(float top, float left, int n, int width, const std::vector<std::string>& menu,
                                  amplitude_choice& a, int& status);
void enter_element_type(float top, float left, int n, int width, const std::vector<std::string>& menu,
                        element_choice& e, int& status);

// Up to `count` numbers of a coefficient file into values[1..]; returns how many were read.
int read_coefficient_file(const std::string& name, int count, std::vector<float>& values);

// The scrolling table of amplitudes and phases; returns on Esc.
void show_coefficient_table(float top, float left, float bottom, float right, int ntot,
                            const std::vector<float>& amplitude, const std::vector<float>& phase_deg);

// Lines of the entry panel that both analyses share.
void print_amplitude_lines(const amplitude_choice& a);
void print_element_lines(const element_choice& e);
void print_array_status_line();

// The title bar in the picture window (0..10 by 0..7.5, y up), white on blue, the title centred.
void draw_array_title(const std::string& title, float left, float right);
// Menu coordinates again for the screen and the font.
void use_screen_window();

// The element in metres, as the engines take it.
element_desc element_in_metres(const element_choice& e);

// Amplitudes for one axis of a synthesised kind (1..4), n elements. False when
// the count is beyond what the synthesis computes accurately, or a weight is
// not finite.
bool synthesised_weights(const amplitude_choice& a, int n, float spacing_m, std::vector<float>& w);

// Pattern, plots, files and directivity steps.
void erase_action_area();
void run_progress(int step);  // the engines' progress callback: the box at row 18, column 5
void show_directivity(const array_setup& setup, float peak);
// Writes `lines` to the named file or says that it cannot; false after a failure.
bool write_file_or_report(const std::string& name, const std::vector<std::string>& lines);
std::vector<std::string> number_lines(const std::vector<float>& values, int count);

// Settings-file fields: each one that cannot be read keeps its default.
struct settings_line {
    std::vector<std::string> items;
    bool quoted_at(size_t i) const;
    void number(size_t i, float& value) const;                     // any number
    void positive(size_t i, float& value) const;                   // > 0
    void whole(size_t i, float& value, float lo, float hi) const;  // integer in lo..hi
    void kind(size_t i, int& value, int lo, int hi) const;
    void text(size_t i, std::string& value) const;
    void letter(size_t i, std::string& value, const std::string& allowed) const;
};
std::vector<settings_line> read_settings_file(const std::string& name);
