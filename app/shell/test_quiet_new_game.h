#pragma once
// A new game that stays in room play, for the tests of saves and slots: the harbour's events
// without the opening drama, its first words and the save question.

inline constexpr const char* quietNewGameEvents = "*[newgame]\n"
                                                  "<fadI <blln[center]<face[mpc;nrml]A new game begins.\n"
                                                  "<nodc\n"
                                                  "<cler<[sureSave]\n"
                                                  "*[IN]\n"
                                                  "<fadI <sav1<muRe<exit \n"
                                                  "*[INTRO]\n"
                                                  "<fadI <exit \n";
