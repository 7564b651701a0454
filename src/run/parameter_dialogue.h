// The parameter dialogue: the listing, the change loop and the yes/no key.
// All its text goes to the console; no value typed is tested here.
#pragma once

namespace varnock {

struct Program;

// Clears the screen and lists the thirteen parameters with their values.
void DISPLAYPARAM(Program& p);

// Lets the user pick parameters by number and type new values until the user
// declines further changes. Writes the thirteen parameters.
void CHANGEPARAM(Program& p);

// One key press; echoed with a line end. True for "Y" or "y".
bool YES_NO(Program& p);

}  // namespace varnock
