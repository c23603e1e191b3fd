package org.crowdrun.host;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.crowdrun.sdk.ChannelSdk;

/**
 * A channel SDK for a desktop JVM. It answers the way a channel does, from a thread of its own:
 * started, the login succeeded, the rewarded video was watched to the end, the save data that
 * was stored. Every ad is available unless a flag says otherwise.
 */
public final class HostChannelSdk implements ChannelSdk {
    public volatile boolean videoReady = true;
    public volatile boolean interstitialReady = true;
    public volatile boolean bigNativeReady = true;
    public volatile boolean nativeInterstitialReady = true;
    public volatile boolean exitSupported = true;
    public volatile boolean loginSucceeds = true;
    public volatile boolean videoWatched = true;
    public volatile int loginDelayMs;
    public volatile int videoDelayMs;

    private final Map<String, String> archives = new ConcurrentHashMap<>();
    private final AtomicInteger pending = new AtomicInteger();
    private final ScheduledExecutorService thread =
            Executors.newSingleThreadScheduledExecutor(
                    r -> {
                        Thread t = new Thread(r, "channel-sdk");
                        t.setDaemon(true);
                        return t;
                    });
    private volatile Answers answers;

    private void later(int delayMs, Runnable answer) {
        pending.incrementAndGet();
        thread.schedule(
                () -> {
                    try {
                        answer.run();
                    } finally {
                        pending.decrementAndGet();
                    }
                },
                Math.max(0, delayMs),
                TimeUnit.MILLISECONDS);
    }

    /** Waits until every answer due so far has been sent; false after the timeout. */
    public boolean awaitIdle(int timeoutMs) {
        long end = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(timeoutMs);
        while (pending.get() > 0) {
            if (System.nanoTime() > end) return false;
            try {
                Thread.sleep(1);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return false;
            }
        }
        return true;
    }

    @Override
    public void start(Answers answers) {
        this.answers = answers;
        later(0, () -> answers.initFinished(true));
    }

    @Override
    public void login() {
        later(loginDelayMs, () -> answers.loginFinished(loginSucceeds));
    }

    @Override
    public void showRewardVideo() {
        later(videoDelayMs, () -> answers.rewardVideoFinished(videoWatched));
    }

    @Override
    public void setGameArchive(String version, String data) {
        archives.put(version, data);
    }

    @Override
    public void getGameArchive(String version) {
        String data = archives.getOrDefault(version, "");
        later(0, () -> answers.gameArchive(data));
    }

    @Override
    public boolean isVideoReady() {
        return videoReady;
    }

    @Override
    public boolean isInterstitialReady() {
        return interstitialReady;
    }

    @Override
    public boolean isBigNativeReady() {
        return bigNativeReady;
    }

    @Override
    public boolean isNativeInterstitialReady() {
        return nativeInterstitialReady;
    }

    @Override
    public boolean supportsExit() {
        return exitSupported;
    }

}
