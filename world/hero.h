// The hero: physics of one frame, the actions its keys trigger, its action target cell,
// death and the squash and stretch of its mesh. All of it acts on Player in Level.
#pragma once

#include <cstdint>

// The hero at the level's start cell and heading, at rest, with the level-start sizes,
// speeds and light; the camera at the hero. Lives, the level index, the camera distance
// and angles and the look-back turn stay.
void ResetHero();

// Gravity, and the hop that ends a climb when the hero's cell holds no ladder any more.
// The play frame calls it right before HeroStep.
void HeroGravity();
// Turning, view easing, the move through the grid, velocity decay and the landing (stun,
// sounds and bounce).
void HeroStep();

// Walks forward (+1) or backward (-1); on the ground (and without button 1) it hops.
void HeroWalk(int32_t direction);
// Turns right (+1) or left (-1).
void HeroTurn(int32_t direction);
// Button 1: jumps off a ladder or off the ground. True when it let go of a ladder (the
// key handling then ends for the frame).
bool HeroJump();
// Climbs up (+1) or down (-1) while on a ladder; the bottom of a ladder lets go of it.
void HeroClimb(int32_t direction, bool mouseMode);
// The up key: on a ladder lets go; otherwise grabs the ladder of the hero's cell from the
// side the hero faces. False when there is no ladder or the hero is on the wrong side.
bool HeroLadderKey(bool mouseMode);
// Looks up (+1) or down (-1).
void HeroLook(int32_t direction);
// Every key-handling frame: the automatic tilt in falls and jumps (without mouse mode),
// the pitch limits, and no roll unless a turn key sets it again.
void HeroTiltView(bool mouseMode);

// The cell the hero digs, pushes and pulls levers at: TargetX, TargetY, TargetZ.
void ActionTarget();

// Starts the hero's death; with no lives left the game-over fade.
void KillHero();
// Whether a sentry, a deadly or closing cell, or a deadly moving block touches the hero.
bool HeroHitsDeath();
// The display mesh: the standing mesh squashed or stretched by the vertical speed.
void SquashHero();
// The display mesh: the standing mesh with x and z scaled by 1 - a and y by 1 + a.
void ShapeHeroMesh(double a);
