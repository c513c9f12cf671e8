/*
 * Times several ways of drawing a fullscreen pass between two framebuffers and prints the median
 * and minimum milliseconds per pass for each. A table row picks the program, the sampler and
 * whether depth and blending are on; the loops run each row in turn, and the samples collect in
 * one vector per row.
 */
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <vector>
#include "GLBench.h"
#include "assets/ShaderProgram.h"
int main() {
    GLBench b;
    if (!b.Open("tmp", 1280, 720)) return 1;
    auto* fbo = b.fbo.get();
    BK::Framebuffer<1>& src = *fbo->GetFramebuffer(3);
    BK::Framebuffer<1>& dst = *fbo->GetFramebuffer(4);
    // bright-ish content
    glBindFramebuffer(GL_FRAMEBUFFER, src.fbo); glClearColor(0.5f,0.4f,0.3f,1); glClear(GL_COLOR_BUFFER_BIT); glBindFramebuffer(GL_FRAMEBUFFER,0);
    BK::Asset::ShaderProgram p0("/tmp/frame/sh/screen.vert", "/tmp/frame/sh/blur.frag");
    BK::Asset::ShaderProgram p1("/tmp/frame/sh/blurv.vert", "/tmp/frame/sh/blurv.frag");
    BK::Asset::ShaderProgram p2("/tmp/frame/sh/screen.vert", "/tmp/frame/sh/copy.frag");
    p0.Compile(); p1.Compile(); p2.Compile();
    GLuint lin = 0, clampLin = 0;
    glGenSamplers(1, &lin);
    glSamplerParameteri(lin, GL_TEXTURE_MIN_FILTER, GL_LINEAR); glSamplerParameteri(lin, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(lin, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE); glSamplerParameteri(lin, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    struct V { const char* name; GLuint prog; GLuint sampler; bool depth; bool blend; };
    V vs[] = {{"old: clamp, depth+blend+clear", p0.id, 0, true, true}, {"old shader, edge sampler, no depth/blend", p0.id, lin, false, false},
              {"old shader, legacy clamp, no depth/blend", p0.id, 0, false, false},
              {"vs offsets, edge sampler, no depth/blend", p1.id, lin, false, false}, {"copy 1 tap edge", p2.id, lin, false, false}, {"copy 1 tap clamp", p2.id, 0, false, false}};
    std::vector<std::vector<double>> t(std::size(vs));
    // Rounds are the outer loop, so a slow drift in machine speed spreads over the variants
    // instead of falling on one.
    for (int round = 0; round < 6; ++round)
    for (size_t v = 0; v < std::size(vs); ++v) {
        // Drains work queued earlier, so the clock doesn't charge it to this variant.
        glFinish();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 16; ++i) {
            // The targets swap each pass: i = 0 reads src and draws into dst, i = 1 the reverse,
            // so no pass samples the texture it renders to.
            glBindFramebuffer(GL_FRAMEBUFFER, (i % 2 ? src : dst).fbo);
            glViewport(0,0,1280,720);
            if (vs[v].depth) { glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT); glEnable(GL_DEPTH_TEST);} else glDisable(GL_DEPTH_TEST);
            if (vs[v].blend) { glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);} else glDisable(GL_BLEND);
            glUseProgram(vs[v].prog);
            // Needs the program bound above; a location of -1, for a uniform the program lacks, is
            // silently ignored.
            glUniform1i(glGetUniformLocation(vs[v].prog, "uBrightPass"), 0);
            glUniform1f(glGetUniformLocation(vs[v].prog, "uOffsetSize"), 750.0f);
            glActiveTexture(GL_TEXTURE0); glBindTexture(GL_TEXTURE_2D, (i % 2 ? dst : src).textures[0]);
            // Sampler 0 unbinds the sampler object, leaving the texture's own filter and wrap
            // settings in force.
            glBindSampler(0, vs[v].sampler);
            BK::DrawFullscreenQuad();
        }
        // Waits for the GPU, so the time covers execution and not just submission.
        glFinish();
        t[v].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 16);
    }
    // With six samples, x[3] is the upper of the two middle values.
    for (size_t v = 0; v < std::size(vs); ++v) { auto x = t[v]; std::sort(x.begin(), x.end()); std::printf("%-45s median %.2f ms  min %.2f\n", vs[v].name, x[x.size()/2], x[0]); }
}
