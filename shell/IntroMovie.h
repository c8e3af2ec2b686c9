#pragma once
// The intro movie's player side: the movie parameters for the main window (windowed or full
// screen), the subtitles from the language section "intro", and the message pump that stops
// the movie on a key or a click.
#include <string>

// Plays the movie file on the main window; returns when it ended or was stopped.
void PlayIntroMovieFile(const std::string& path);
// Called by the player after every frame: shows the frame and takes the waiting events. 1 stops
// the movie (a key, a left or right button, a quit), else 0.
int MoviePumpMessages();
