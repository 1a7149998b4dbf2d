#pragma once
// The ascending/descending toggle that list titles flip: every click on a sorting title turns it
// over and sorts by its new state, so two clicks in a row (on the same title or on two different
// lists) sort in opposite directions. The program has one, shared by all its lists; its state is
// GridSortAsc, so code that reads that flag keeps seeing the toggle.

class TSortToggle {
public:
    explicit TSortToggle(bool& state) : m_state(&state) {}

    bool ascending() const { return *m_state; }
    void set(bool ascending) { *m_state = ascending; }
    // Turns the toggle over and returns its new state.
    bool flip() { return *m_state = !*m_state; }

    // The one toggle of the program's lists.
    static TSortToggle& program();

private:
    bool* m_state;
};
